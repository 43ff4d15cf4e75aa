/*
 * Checks the digital part of the product form: which delivery types the shop's offer allows, what
 * buildPatch() writes, and how files are picked and uploaded. For a product without an id, picked
 * files are staged and go out when flushPendingDigitalAssets() or flushAfterCreate() receives the
 * new id; for an existing product the upload starts at once. The fixture supplies a recording
 * storage, a scripted picker and a recording navigator, and collects toasts and reported types.
 * Picker answers must be set before pickAsset() is called.
 */
#include "catalogue/produit_digital_section_state.h"

#include "catalogue/digital_produit_service.h"
#include "catalogue/digital_routes.h"
#include "catalogue/produit_livraison.h"
#include "digital_fixture.h"
#include "catalogue/catalogue_rights.h"
#include "foundation/app_translations.h"
#include "roles/default_role_permissions.h"

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Map;
using docdb::Value;

namespace {
struct DigitalToast {
    bool ok;
    QString message, title;
};

class DigitalSection : public ::testing::Test {
protected:
    TestWorld world;
    std::shared_ptr<RecordingStorage> storage = std::make_shared<RecordingStorage>();
    FakePicker picker;
    DigitalNavigator nav;
    std::vector<QString> reported;
    std::vector<DigitalToast> toasts;
    DigitalSources sources;

    void SetUp() override { signInAs(world, QString(), std::nullopt); }
    // The section keeps working with the fixture's picker, navigator and storage, so it must be
    // destroyed before the fixture, as the local pointers in the tests are. Toasts are connected
    // after construction, so one sent by the constructor would not be recorded.
    std::unique_ptr<ProduitDigitalSectionState> section(const Boutique& shop, std::optional<Produit> p = std::nullopt,
                                                        std::optional<QString> entreprise = std::nullopt) {
        auto s = std::make_unique<ProduitDigitalSectionState>(
            sources.of(world, storage.get()), shop, std::move(p), std::move(entreprise), [this](const QString& t) { reported.push_back(t); }, picker, nav);
        QObject::connect(s.get(), &ProduitDigitalSectionState::toast,
                         [this](bool ok, const QString& m, const QString& t) { toasts.push_back({ok, m, t}); });
        return s;
    }
    static Produit produit(Map extra, const QString& id = QStringLiteral("p1")) {
        Map m{{K::nom, QStringLiteral("Cours")}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        return Produit::fromJson(id, m);
    }
    static PickedFile file(const QString& name, qint64 size) { return {QStringLiteral("/tmp/in/") + name, name, size}; }
    // Reads the saved document, not the section's own state, so a test sees what really reached
    // the database.
    Map stored(const QString& id) {
        const docdb::DocumentSnapshot snap = await(world.db().collection(K::collection).doc(id).get());
        return snap.data();
    }
};
}  // namespace

TEST_F(DigitalSection, TypesFollowTheStorefrontOffer) {
    struct Case {
        const char* name;
        QStringList offer;
        std::optional<Map> product;
        QStringList allowed;
        bool readOnly;
        QString type;
    };
    const Map digitalProduct{{K::typeLivraison, "digital"}, {K::modeLivraisonDigital, "cle"}};
    // The allowed types come in a fixed order whatever the order of the offer: service, physique
    // becomes physique, service. An empty offer allows all three, and a single allowed type makes
    // the choice read-only. A stored type outside the offer gives way to the first allowed one, so
    // the stored digital product opens as physique.
    const std::vector<Case> cases = {
        {"digital only, new", {"digital"}, std::nullopt, {"digital"}, true, "digital"},
        {"physical and service, stored digital", {"service", "physique"}, digitalProduct, {"physique", "service"}, false, "physique"},
        {"no offer, new", {}, std::nullopt, {"physique", "digital", "service"}, false, "physique"},
        {"service only, new", {"service"}, std::nullopt, {"service"}, true, "service"},
    };
    for (const Case& c : cases) {
        reported.clear();
        auto s = section(shopOffering(c.offer), c.product ? std::optional(produit(*c.product)) : std::nullopt);
        EXPECT_EQ(s->allowedTypes(), c.allowed) << c.name;
        EXPECT_EQ(s->typeReadOnly(), c.readOnly) << c.name;
        EXPECT_EQ(s->typeLivraison(), c.type) << c.name;
        EXPECT_TRUE(reported.empty()) << c.name;  // told after the first frame only
        s->firstFrameShown();
        EXPECT_EQ(reported, std::vector<QString>{c.type}) << c.name;
        EXPECT_EQ(s->buildPatch().value(K::typeLivraison), Value(c.type)) << c.name;
        // The second case stores the mode cle, yet the mode is back to fichier once the type is no
        // longer digital.
        if (c.type != "digital") {
            EXPECT_EQ(s->mode(), "fichier") << c.name;
        }
    }
    EXPECT_EQ(ProduitDigitalSectionState::typeLabelKey("digital"), "digital_type_digital");
    // An unknown type falls back to the label of physique.
    EXPECT_EQ(ProduitDigitalSectionState::typeLabelKey("autre"), "digital_type_physique");
}

TEST_F(DigitalSection, NewKeyProductAndTypedLimits) {
    auto s = section(shopOffering({"digital"}));
    s->setMode("cle");
    s->setActivationUrl("  https://act  ");
    EXPECT_FALSE(s->showsKeysButton());  // no id yet
    Map p = s->buildPatch();
    // A key product turns stock tracking on, but the patch leaves the stock figure itself out.
    EXPECT_EQ(p.value(K::suivreStock), Value(true));
    EXPECT_FALSE(p.contains(K::stock));
    EXPECT_EQ(p.value(K::cleConfig), Value(Map{{"url_activation", "https://act"}, {"stock_cles", true}}));

    struct Limit {
        QString downloads, days;
        int wantDownloads, wantDays;
    };
    // Downloads are held within 1 to 100 and days within 1 to 3650, so 0 becomes 1 and 5000
    // becomes 3650. Text that is no number gives the defaults, 5 and 30, and not the previous
    // value: the row before abc ended at 100.
    for (const Limit& l : std::vector<Limit>{{"0", "5000", 1, 3650}, {"250", "0", 100, 1}, {"abc", "", 5, 30}, {"12", "45", 12, 45}}) {
        s->setMaxDownloadsText(l.downloads);
        s->setExpirationText(l.days);
        p = s->buildPatch();
        EXPECT_EQ(p.value(K::digitalMaxDownloads), Value(l.wantDownloads)) << l.downloads.toStdString();
        EXPECT_EQ(p.value(K::digitalExpirationJours), Value(l.wantDays)) << l.days.toStdString();
    }
}

TEST_F(DigitalSection, CourseDurationAndStoredKeysTheSectionDoesNotEdit) {
    const Map formation{{"type_acces", "lien_personnel"}, {"url_acces", "https://old"}, {"places_max", 20},
                        {"calendrier_url", "https://cal"}, {"email_notification_boutique", true}};
    auto s = section(shopOffering({}), produit(Map{{K::typeLivraison, "digital"}, {K::modeLivraisonDigital, "formation"},
                                                   {K::formation, formation}}));
    EXPECT_EQ(s->accessType(), "lien_personnel");
    EXPECT_EQ(s->accessUrl(), "https://old");
    struct Case {
        std::optional<QString> duration;
        Value want;  // null: no key
    };
    // A blank duration leaves the key out of the map, while text that is no number writes 0; the
    // two must stay distinct.
    for (const Case& c : std::vector<Case>{{std::nullopt, Value()}, {QStringLiteral("  "), Value()}, {"12", 12}, {"abc", 0}}) {
        s->setAccessDurationText(c.duration.value_or(QString()));
        const Map f = s->buildPatch().value(K::formation).toMap();
        EXPECT_EQ(f.contains("duree_acces_jours"), !c.want.isNull());
        if (!c.want.isNull()) {
            EXPECT_EQ(f.value("duree_acces_jours"), c.want);
        }
        // These three entries have no setter in use here; they come from the stored map, and a
        // patch that rebuilt the map from the edited fields alone would lose them.
        EXPECT_EQ(f.value("places_max"), Value(20));
        EXPECT_EQ(f.value("calendrier_url"), Value("https://cal"));
        EXPECT_EQ(f.value("email_notification_boutique"), Value(true));
    }
    // A cleared URL is not brought back from the stored map.
    s->setAccessUrl("");
    EXPECT_FALSE(s->buildPatch().value(K::formation).toMap().contains("url_acces"));

    auto keys = section(shopOffering({}), produit(Map{{K::typeLivraison, "digital"}, {K::modeLivraisonDigital, "cle"},
                                                      {K::cleConfig, Map{{"format_affichage", "XXXX-XXXX"}}}}));
    // The same holds for the key settings: the stored display format survives a patch that does
    // not touch it.
    EXPECT_EQ(keys->buildPatch().value(K::cleConfig).toMap().value("format_affichage"), Value("XXXX-XXXX"));
    EXPECT_TRUE(keys->showsKeysButton());
    keys->openKeysPage();
    ASSERT_EQ(nav.pushed.size(), 1u);
    EXPECT_EQ(nav.pushed[0].first, DigitalRoutes::produitCles);
    EXPECT_EQ(nav.pushed[0].second, (Map{{DigitalRoutes::argProduitId, "p1"}, {DigitalRoutes::argProduitNom, "Cours"}}));
}

TEST_F(DigitalSection, StagedFilesAreUploadedInOrderAfterCreation) {
    auto s = section(shopOffering({"digital"}));
    // One answer per pickAsset() call, in order; the empty one stands for a cancelled dialog.
    // Three requests therefore give two staged files and two toasts.
    picker.answers = {file("Guide.pdf", 2048), file("bonus.zip", 10), std::nullopt};
    await(s->pickAsset());
    await(s->pickAsset());
    await(s->pickAsset());  // cancelled: nothing
    ASSERT_EQ(s->pending().size(), 2u);
    // One file of any type at a time.
    ASSERT_EQ(picker.requests.size(), 3u);
    EXPECT_EQ(picker.requests[0].kind, FilePick::Kind::files);
    EXPECT_TRUE(picker.requests[0].nameFilters.isEmpty());
    EXPECT_FALSE(picker.requests[0].several);
    EXPECT_EQ(s->pending()[0].extension, "pdf");
    // Staging sends nothing to the storage, since the upload path needs a product id.
    EXPECT_TRUE(storage->puts.empty());
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0].message, AppTranslations::tr("digital_upload_staged"));

    putProduit(world, "p9");
    await(s->flushPendingDigitalAssets("p9"));
    world.clock.advance(0);
    ASSERT_EQ(storage->puts.size(), 2u);
    // The section was given no enterprise of its own, so e1 in the path comes from the shop; p9 is
    // the id passed to the flush.
    EXPECT_TRUE(storage->puts[0].path.startsWith("digital/e1/p9/"));
    EXPECT_EQ(storage->puts[0].localFile, "/tmp/in/Guide.pdf");
    EXPECT_EQ(storage->puts[1].localFile, "/tmp/in/bonus.zip");
    EXPECT_TRUE(s->pending().empty());
    const auto assets = ProduitLivraison::parseAssets(stored("p9").value(K::assetsDigitaux));
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0].value("nom"), Value("Guide.pdf"));
    EXPECT_EQ(assets[0].value("ordre"), Value(0));
    EXPECT_EQ(assets[0].value("mime"), Value("application/pdf"));
    // The size is the one the picker announced for the file, 2048, as the test puts no real file
    // at that path.
    EXPECT_EQ(assets[0].value("taille_octets"), Value(2048));
    EXPECT_EQ(assets[0].value("storage_path"), Value(storage->puts[0].path));
    // The order numbers start at 0 and follow the order of picking.
    EXPECT_EQ(assets[1].value("ordre"), Value(1));
    EXPECT_FALSE(s->busy());
}

TEST_F(DigitalSection, FlushWithNothingStagedWritesNothing) {
    auto s = section(shopOffering({"digital"}));
    putProduit(world, "p9");
    await(s->flushPendingDigitalAssets("p9"));
    world.clock.advance(0);
    // The whole document is compared, so even an empty asset list added by the flush would fail
    // here.
    EXPECT_EQ(stored("p9"), (Map{{K::nom, "Licence"}, {K::stock, 7}}));
}

TEST_F(DigitalSection, AFailingSecondUploadKeepsTheFirstInTheProduct) {
    auto s = section(shopOffering({"digital"}));
    picker.answers = {file("a.pdf", 1), file("b.pdf", 2), file("c.pdf", 3)};
    for (int i = 0; i < 3; ++i) await(s->pickAsset());
    putProduit(world, "p9");
    // The index counts from 0: a.pdf goes through and the upload of b.pdf fails.
    storage->failAt = 1;
    // The failure comes back as false and as a toast, not as an exception, so the caller of
    // flushAfterCreate() needs no catch.
    EXPECT_FALSE(await(s->flushAfterCreate("p9")));
    ASSERT_FALSE(toasts.empty());
    EXPECT_FALSE(toasts.back().ok);
    EXPECT_EQ(toasts.back().message, AppTranslations::trParams("digital_upload_after_create_failed", {{"error", "disk full"}}));
    world.clock.advance(0);
    // The finished upload must be recorded in the product although a later one failed; otherwise
    // its stored file would belong to no product.
    const auto assets = ProduitLivraison::parseAssets(stored("p9").value(K::assetsDigitaux));
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].value("nom"), Value("a.pdf"));
    // The uploaded file leaves the staged list; the others wait.
    ASSERT_EQ(s->pending().size(), 2u);
    EXPECT_EQ(s->pending()[0].name, "b.pdf");
    EXPECT_FALSE(s->busy());
}

TEST_F(DigitalSection, PickingForAnExistingProductUploadsAtOnce) {
    // The enterprise given to the section wins over the shop's own, so the path starts with e7 and
    // not e1.
    auto s = section(shopOffering({}), produit(Map{{K::typeLivraison, "digital"}}), QStringLiteral("e7"));
    picker.answers = {file("Report.PDF", 1536), file("b.pdf", 2)};
    await(s->pickAsset());
    ASSERT_EQ(s->assets().size(), 1u);
    EXPECT_TRUE(storage->puts[0].path.startsWith("digital/e7/p1/"));
    // The extension is put in lower case for the path: Report.PDF is stored under a name ending in
    // .pdf.
    EXPECT_TRUE(storage->puts[0].path.endsWith(".pdf"));
    EXPECT_EQ(toasts.back().message, AppTranslations::tr("digital_upload_success"));
    // One upload is already done, so index 1 is the next one.
    storage->failAt = 1;
    await(s->pickAsset());
    EXPECT_EQ(s->assets().size(), 1u);
    EXPECT_FALSE(toasts.back().ok);
    EXPECT_EQ(toasts.back().message, "disk full");  // the storage's own description
    EXPECT_FALSE(s->busy());
    // Removing an asset only changes the next patch; its stored file stays.
    s->removeAsset(0);
    // With no asset left, the patch holds a transform for the field instead of an empty list.
    EXPECT_TRUE(s->buildPatch().value(K::assetsDigitaux).isTransform());
}

TEST_F(DigitalSection, UploadsNeedTheProductRight) {
    // The cashier role is set before the section is used. The refusal must come before the storage
    // is reached, so neither a stored file nor an asset entry is left behind.
    signInAs(world, QStringLiteral("1234"), RoleNames::caissier);
    auto s = section(shopOffering({}), produit(Map{{K::typeLivraison, "digital"}}));
    picker.answers = {file("a.pdf", 1)};
    await(s->pickAsset());
    EXPECT_TRUE(storage->puts.empty());
    EXPECT_TRUE(s->assets().empty());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, AppTranslations::tr(CatalogueRights::refusedKey));
    EXPECT_FALSE(s->busy());
}

TEST_F(DigitalSection, NoEnterpriseOpensNoPicker) {
    auto s = section(shopOffering({"digital"}, QString()));
    await(s->pickAsset());
    // The enterprise is checked before the picker opens, so nobody chooses a file that could not
    // be uploaded.
    EXPECT_EQ(picker.asked, 0);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, AppTranslations::tr("digital_upload_entreprise_missing"));
    EXPECT_EQ(toasts[0].title, AppTranslations::tr("error"));
}

TEST_F(DigitalSection, ResetForNewProductReturnsToDefaults) {
    auto s = section(shopOffering({"digital", "physique"}));
    s->setTypeLivraison("digital");
    s->setMode("formation");
    s->setAccessUrl("x");
    picker.answers = {file("a.pdf", 1)};
    await(s->pickAsset());
    // Forgets the types reported while the form was being filled, so the last check sees only what
    // the reset reports.
    reported.clear();
    s->resetForNewProduct();
    EXPECT_EQ(s->typeLivraison(), "physique");
    EXPECT_EQ(s->mode(), "fichier");
    EXPECT_TRUE(s->pending().empty());
    EXPECT_TRUE(s->accessUrl().isEmpty());
    // The reset reports the type by itself; firstFrameShown() was not called in this test.
    EXPECT_EQ(reported, std::vector<QString>{"physique"});
}
