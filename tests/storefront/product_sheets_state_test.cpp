/*
 * Drives the state objects behind a product's options, photos and creation sheets, and checks the
 * stored document, the toasts and the patches handed back. A test usually stores a product or some
 * categories, opens the state on them, edits it as the sheet would and saves. Toasts are sorted
 * into successes and errors by the shared base, and the two editing sheets push their patches into
 * one list. Writes land after the save call has returned, so the tests wait on the stored document
 * before they read it.
 */
#include "publish_fixture.h"

#include "catalogue/produit.h"
#include "platform/file_storage.h"
#include "storefront/ecommerce_create_product_state.h"
#include "storefront/product_images_vitrine_state.h"
#include "storefront/product_options_vitrine_state.h"
#include "support/fake_file_picker.h"

namespace {

// Uploads land at an address naming their path, as the real storage's do; a file named "bad"
// is refused.
class SlotStorage : public platform::FileStorage {
public:
    // Paths in upload order. A refused file adds nothing, so the list tells which slots were
    // really used.
    QStringList paths;
    QCoro::Task<void> putBytes(QString, QByteArray, QString, platform::StorageCustomMetadata) override { co_return; }
    QCoro::Task<void> putFile(QString path, QString localFile, QString, platform::StorageCustomMetadata) override {
        // The refusal looks at the local file's name, not the target path, and comes before the
        // append: the slot meant for a "bad" file must still count as unused.
        if (localFile.contains(QStringLiteral("bad"))) throw platform::StorageError(QStringLiteral("unavailable"), QStringLiteral("down"));
        paths.append(path);
        co_return;
    }
    QCoro::Task<void> remove(QString) override { co_return; }
    QCoro::Task<platform::StorageMetadata> metadata(QString) override { co_return platform::StorageMetadata{}; }
    QCoro::Task<QString> downloadUrl(QString path) override {
        // Percent-encoding turns the slashes of the path into %2F, so the whole path stays one
        // segment of the address. The token query is what sets these addresses apart from those of
        // slotUrl().
        co_return QStringLiteral("https://files.test/o/") + QString::fromUtf8(QUrl::toPercentEncoding(path)) + QStringLiteral("?token=t");
    }
};

class ProductSheetsTest : public PublishFixture {
protected:
    // Parses the product from what was read back and not from the map it was given, so a sheet
    // opens on exactly what the store holds. Each call writes p1 again.
    Produit product(docdb::Map extra = {}) {
        put("p1", "Robe", extra);
        return Produit::fromJson("p1", stored("p1"));
    }
    // A template because each state class declares its own toast signal. The connection has no
    // context object and lasts as long as the sender; the states are locals of a test body, so
    // they are gone before the lists filled here.
    template <typename S>
    void listen(S* s) {
        QObject::connect(s, &S::toast, [this](bool ok, const QString& m, const QString&) { (ok ? successes : errors).append(m); });
    }
    QStringList successes, errors;
    // Filled by the callback of the options and photos sheets. An empty list after a save is how
    // the tests see that the refusal came before anything was handed back.
    std::vector<docdb::Map> patches;
    // Given by address to the photo and creation states, so it has to outlive them; as a fixture
    // member it does.
    SlotStorage storage;
    FakeFilePicker picker;
};

// ---- Options ----

class OptionsSheet : public ProductSheetsTest {
protected:
    // The toast listener can only be attached once the state exists, so a toast sent from the
    // constructor would not be collected.
    std::unique_ptr<ProductOptionsVitrineState> open(docdb::Map extra = {}) {
        auto s = std::make_unique<ProductOptionsVitrineState>(session, world.guard(), world.db(), product(extra),
                                                              [this](const docdb::Map& p) { patches.push_back(p); });
        listen(s.get());
        return s;
    }
};

// Starts from stored empty lists with the switch stored as true: without options there are no
// variants to hold stock, so the sheet shows the switch off and locked whatever the document says.
TEST_F(OptionsSheet, NoOptionsSavesTheRemovalAndLocksTheStockSwitch) {
    auto s = open({{"options_vitrine", docdb::Array{}}, {"variantes_vitrine", docdb::Array{}}, {"suivre_stock_variantes_vitrine", true}});
    EXPECT_TRUE(s->rows().empty());
    EXPECT_FALSE(s->stockSwitchShownOn());
    EXPECT_FALSE(s->stockSwitchEnabled());
    s->addOption();
    s->setValues(0, "S, M");  // no name: dropped without a word
    // The nameless row is dropped, which leaves no option at all. The save then counts as a
    // removal and still has to succeed.
    ASSERT_TRUE(s->save());
    // The switch starts as true in the store, so reading false proves that the write has landed.
    waitFor("p1", [](const docdb::Map& m) { return m.value("suivre_stock_variantes_vitrine") == docdb::Value(false); });
    EXPECT_FALSE(stored("p1").contains("options_vitrine"));
    EXPECT_FALSE(stored("p1").contains("variantes_vitrine"));
    ASSERT_EQ(patches.size(), 1u);
    // A removed field is a key holding null in the patch, while in the document the key is gone.
    // Code applying a patch must not take null for "unchanged".
    EXPECT_TRUE(patches[0].contains("options_vitrine") && patches[0].value("options_vitrine").isNull());
}

// A name without values is an error only when no valid option is left to save; next to a valid one
// the row is passed over.
TEST_F(OptionsSheet, ANamedOptionWithoutValuesAloneIsRefused) {
    auto s = open();
    s->addOption();
    s->setName(0, "Taille");
    EXPECT_FALSE(s->save());
    EXPECT_EQ(errors, QStringList{tr("storefront_options_invalid_values")});
    // Beside a valid option it is dropped.
    s->addOption();
    s->setName(1, "Couleur");
    // The text is cut at the commas, each part is trimmed and empty parts fall out, so the blank
    // between M and L gives no value.
    s->setValues(1, " S, M, , L ");
    ASSERT_EQ(s->currentOptions().size(), 1u);
    EXPECT_EQ(s->currentOptions()[0].valeurs, (QStringList{"S", "M", "L"}));
}

TEST_F(OptionsSheet, VariantStocksMustAddUpAndReadAsTheProductReadsThem) {
    auto s = open({{"stock", 10}});
    s->addOption();
    s->setName(0, "Taille");
    s->setValues(0, "S, M");
    s->addOption();
    s->setName(1, "Couleur");
    s->setValues(1, "Rouge, Bleu");
    // Entering the tab builds one variant per combination of the rows as typed: two sizes by two
    // colours make four.
    EXPECT_TRUE(s->enterStockTab());
    ASSERT_EQ(s->variants()->rowCount(), 4);
    s->setSuivreStockVariantes(true);
    s->variants()->setStockText(0, "4");
    s->variants()->setStockText(1, "abc");
    s->variants()->setStockText(2, "");
    s->variants()->setStockText(3, "-5");
    EXPECT_EQ(s->variantStockTotal(), 4);  // letters, blanks and -5 count 0
    // With tracking by variant on, the variants must add up to the product's own stock. Here 4
    // stands against 10, so nothing is saved.
    EXPECT_FALSE(s->save());
    EXPECT_EQ(errors.last(), trParams("storefront_variant_stock_must_match_global", {{"total", "4"}, {"global", "10"}}));
    // 4 + 0 + 0 + 6 = 10. Only the last row is typed again, so the refused save must have left the
    // other stocks in place.
    s->variants()->setStockText(3, "6");
    ASSERT_TRUE(s->save());
    waitFor("p1", [](const docdb::Map& m) { return m.value("variantes_vitrine").isArray(); });
    const auto variants = ProduitVarianteVitrine::parseList(stored("p1").value("variantes_vitrine"));
    ASSERT_EQ(variants.size(), 4u);
    EXPECT_EQ(ProduitVarianteVitrine::totalStock(variants), 10);
    // The label follows the order of the options, Taille before Couleur, and not the alphabet,
    // even after the trip through the store.
    EXPECT_EQ(ProductOptionsVitrineState::variantLabel(variants[0].selection), "Taille: S · Couleur: Rouge");
}

TEST_F(OptionsSheet, VariantStockOffRemovesTheStoredVariants) {
    const docdb::Array options{ProduitOptionVitrine{"o1", "Taille", {"S", "M"}, true}.toJson()};
    const docdb::Array variants{ProduitVarianteVitrine{docdb::Map{{"Taille", "S"}}, 3}.toJson()};
    auto s = open({{"stock", 3}, {"options_vitrine", options}, {"variantes_vitrine", variants}, {"suivre_stock_variantes_vitrine", true}});
    EXPECT_EQ(s->rows()[0].valeurs, "S, M");
    // Opening expands the options into all their combinations: M gets a row although only S was
    // stored, and S keeps its 3.
    EXPECT_EQ(s->variants()->rowCount(), 2);
    EXPECT_EQ(s->variants()->stockText(0), "3");
    // Switching off drops the variants and their stocks but not the options, which customers can
    // still choose from.
    s->setSuivreStockVariantes(false);
    ASSERT_TRUE(s->save());
    waitFor("p1", [](const docdb::Map& m) { return !m.contains("variantes_vitrine"); });
    EXPECT_EQ(stored("p1").value("suivre_stock_variantes_vitrine"), docdb::Value(false));
    EXPECT_TRUE(stored("p1").value("options_vitrine").isArray());
}

// A selection is keyed by the option's name, so after the rename the stored Taille: S with its 3
// matches no combination. The rebuilt variant Pointure: S starts at 0, and 0 against the product's
// 3 is refused.
TEST_F(OptionsSheet, ARenamedOptionRebuildsAtSaveWithoutVisitingTheStockTab) {
    const docdb::Array options{ProduitOptionVitrine{"o1", "Taille", {"S"}, true}.toJson()};
    const docdb::Array variants{ProduitVarianteVitrine{docdb::Map{{"Taille", "S"}}, 3}.toJson()};
    auto s = open({{"stock", 3}, {"options_vitrine", options}, {"variantes_vitrine", variants}, {"suivre_stock_variantes_vitrine", true}});
    s->setName(0, "Pointure");
    // Stale means the variants no longer reflect the rows. A save that skipped the rebuild would
    // check the old total of 3, find it equal to the stock and store variants under a name that is
    // gone.
    EXPECT_TRUE(s->stale());
    EXPECT_FALSE(s->save());
    EXPECT_EQ(errors.last(), trParams("storefront_variant_stock_must_match_global", {{"total", "0"}, {"global", "3"}}));
    EXPECT_EQ(ProductOptionsVitrineState::variantLabel(s->variants()->selection(0)), "Pointure: S");
}

TEST_F(OptionsSheet, MoreThanAThousandCombinationsAreRefusedBeforeAnyRebuild) {
    auto s = open();
    const QString tenValues = "a, b, c, d, e, f, g, h, i, j";
    for (int i = 0; i < 3; ++i) {
        s->addOption();
        s->setName(i, QStringLiteral("O%1").arg(i));
        s->setValues(i, tenValues);
    }
    // 10 x 10 x 10 = 1000 combinations are still accepted, so the limit itself is allowed.
    EXPECT_TRUE(s->enterStockTab());
    EXPECT_EQ(s->variants()->rowCount(), 1000);
    s->addOption();
    s->setName(3, "Extra");
    s->setValues(3, "x");
    // Now 10 x 10 x 11 x 1 = 1100. The count has to be worked out before the rows are built, or
    // the limit would not spare the work.
    s->setValues(2, tenValues + ", k");
    EXPECT_FALSE(s->enterStockTab());
    EXPECT_EQ(errors.last(), trParams("storefront_variant_stock_too_many", {{"count", "1100"}}));
    // A refused rebuild leaves the last good variants alone, and the typed values stay in their
    // row so that they can be shortened.
    EXPECT_EQ(s->variants()->rowCount(), 1000);
    EXPECT_FALSE(s->save());
    EXPECT_EQ(s->rows()[2].valeurs, tenValues + ", k");
    EXPECT_TRUE(patches.empty());
}

TEST_F(OptionsSheet, WithoutTheRightTheSheetStaysOpenAndNothingIsWritten) {
    auto s = open();
    // The role changes after the sheet was opened: the right is checked against the session at the
    // save, not remembered from the opening.
    signIn(RoleNames::caissier);
    QSignalSpy closed(s.get(), &ProductOptionsVitrineState::closeRequested);
    s->addOption();
    s->setName(0, "Taille");
    s->setValues(0, "S");
    EXPECT_FALSE(s->save());
    EXPECT_EQ(errors, QStringList{tr("action_not_permitted")});
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(patches.empty());
}

// ---- Photos ----

class ImagesSheet : public ProductSheetsTest {
protected:
    std::unique_ptr<ProductImagesVitrineState> open(docdb::Map extra = {}) {
        auto s = std::make_unique<ProductImagesVitrineState>(session, world.guard(), world.db(), &storage, picker, product(extra),
                                                             [this](const docdb::Map& p) { patches.push_back(p); });
        listen(s.get());
        return s;
    }
    // The address of slot n in the encoding that downloadUrl() uses. If the two drifted apart, a
    // listed image could no longer be matched to the slot its file occupies.
    static QString slotUrl(int n) {
        return QStringLiteral("https://files.test/o/") + QString::fromUtf8(QUrl::toPercentEncoding(Produit::vitrineImagePath("p1", n)));
    }
    // Takes slots 0 to n - 1 without a gap: held(3) leaves 3 and 4 free.
    static docdb::Array held(int n) {
        docdb::Array a;
        for (int i = 0; i < n; ++i) a.emplace_back(slotUrl(i));
        return a;
    }
};

TEST_F(ImagesSheet, UploadsFillTheFreeSlotsUpToFive) {
    auto s = open({{"images_vitrine", held(3)}});
    EXPECT_EQ(s->remainingSlots(), 2);
    // Three files for two free slots: a and b go to slots 3 and 4 and c is left out. Since
    // something was added, the toast is a success that names the limit.
    picker.answers.push_back({FakeFilePicker::fileAt("/tmp/a.jpg"), FakeFilePicker::fileAt("/tmp/b.jpg"), FakeFilePicker::fileAt("/tmp/c.jpg")});
    await(s->pickFromGallery());
    EXPECT_EQ(s->images().size(), 5);
    EXPECT_EQ(storage.paths, (QStringList{Produit::vitrineImagePath("p1", 3), Produit::vitrineImagePath("p1", 4)}));
    EXPECT_EQ(successes, QStringList{trParams("storefront_images_partial_limit", {{"added", "2"}, {"max", "5"}})});
    EXPECT_FALSE(s->addShown());
    // On a full sheet nothing can be added, so the same limit is now reported as an error.
    await(s->pickFromGallery());
    EXPECT_EQ(errors, QStringList{trParams("storefront_images_limit", {{"max", "5"}})});
}

TEST_F(ImagesSheet, ANewPictureNeverOverwritesAListedImagesFile) {
    auto s = open({{"images_vitrine", held(4)}});
    // Leaves slots 0, 2 and 3 taken. A slot chosen by the number of images would be 3, whose file
    // is still listed; the free one is 1.
    s->removeAt(1);
    await(s->uploadFiles({"/tmp/new.jpg"}));
    EXPECT_EQ(storage.paths, QStringList{Produit::vitrineImagePath("p1", 1)});
    // A failed upload leaves its slot to the next file; none at all fails the run.
    await(s->uploadFiles({"/tmp/bad.jpg", "/tmp/next.jpg"}));
    EXPECT_EQ(storage.paths.last(), Produit::vitrineImagePath("p1", 4));
    storage.paths.clear();
    // Opening again stores p1 without images, so this run has one file and no success to report.
    auto t = open();
    await(t->uploadFiles({"/tmp/bad.jpg"}));
    EXPECT_EQ(errors.last(), tr("upload_failed"));
}

TEST_F(ImagesSheet, AMainImageAloneOpensAsPrimaryAndRemovingAllRemovesTheField) {
    auto s = open({{"image", "https://files.test/main.jpg"}, {"images_vitrine", held(2)}});
    // Indexes shift after a removal, so taking 0 twice empties a list of two. It also shows that
    // the main image was not added to the list beside the storefront images.
    s->removeAt(0);
    s->removeAt(0);
    ASSERT_TRUE(s->save());
    waitFor("p1", [](const docdb::Map& m) { return !m.contains("images_vitrine"); });
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_TRUE(patches[0].value("images_vitrine").isNull());
    // Without storefront images the main one takes their place as the single entry.
    auto main = open({{"image", "https://files.test/main.jpg"}});
    EXPECT_EQ(main->images(), QStringList{"https://files.test/main.jpg"});
    // The main image holds no slot.
    EXPECT_EQ(main->freeSlot(), 0);
}

// ---- Creation ----

class CreateSheet : public ProductSheetsTest {
protected:
    // Waits for the categories to load, so a test has to store them before it calls this.
    std::unique_ptr<EcommerceCreateProductState> open(const Boutique& b = shop()) {
        auto s = std::make_unique<EcommerceCreateProductState>(session, world.guard(), world.db(), &storage, b);
        listen(s.get());
        await(s->loadCategories());
        return s;
    }
    // Hides the fixture's function of the same name, which only builds the map; this one writes a
    // category document carrying the whole shop.
    void category(const QString& id, const QString& nom) {
        await(world.db().doc("categories/" + id).set(docdb::Map{{"nom", nom}, {"description", ""}, {"boutique", shop().toJson()}}));
    }
    // Dereferences the id, so it may be called only after a submit that created a product.
    docdb::Map createdOf(EcommerceCreateProductState& s) { return stored(*s.createdId()); }
    // The least that passes the first step. Category c1 must have been stored before the sheet was
    // opened.
    void fill(EcommerceCreateProductState& s) {
        s.nom = "Jus de bissap";
        s.chooseCategory("c1");
    }
};

TEST_F(CreateSheet, CategoriesLoadSortedAndInlineOnesAreFoundBeforeTheyAreMade) {
    category("c1", "b");
    category("c2", "A");
    category("c3", "c");
    auto s = open();
    QStringList names;
    for (const Categorie& c : s->categories()) names << c.nom;
    EXPECT_EQ(names, (QStringList{"A", "b", "c"}));
    s->setInlineCategoryOpen(true);
    // Trimmed and compared without regard to case, this is the stored A: c2 is chosen and the list
    // stays at three.
    s->newCategoryName = "  a ";
    await(s->createCategoryInline());
    EXPECT_EQ(s->chosenCategoryId(), "c2");
    EXPECT_EQ(s->categories().size(), 3u);
    // Nothing matches, so a category is made, its name in capitals. It is sorted in without regard
    // to case, between b and c at index 2; a case-sensitive order would put it at index 1.
    s->newCategoryName = "boissons";
    await(s->createCategoryInline());
    ASSERT_EQ(s->categories().size(), 4u);
    EXPECT_EQ(s->categories()[2].nom, "BOISSONS");
    EXPECT_FALSE(s->inlineCategoryOpen());
}

TEST_F(CreateSheet, ADuplicateNameIsRefusedNamingTheStoredProduct) {
    put("p0", "Jus de Bissap");
    category("c1", "Boissons");
    auto s = open();
    // The spaces and the capitals differ from the stored name, and it still counts as the same.
    // The message quotes the stored spelling, not the typed one.
    s->nom = "  jus de bissap ";
    s->chooseCategory("c1");
    await(s->submit());
    EXPECT_EQ(errors, QStringList{trParams("confirm_duplicate_product_name", {{"name", "Jus de Bissap"}})});
    EXPECT_FALSE(s->createdId());
}

TEST_F(CreateSheet, PricesAndStockAsTyped) {
    category("c1", "Boissons");
    auto s = open();
    fill(*s);
    // In GNF a comma or a space only groups the digits, and an empty text is 0 rather than an
    // error.
    EXPECT_EQ(s->parseMoney("12,500"), 12500);
    EXPECT_EQ(s->parseMoney("12 500"), 12500);
    EXPECT_EQ(s->parseMoney(""), 0);
    auto usd = open(shop("USD"));
    // Dollar amounts are held in cents, and both the point and the comma mark the decimals: 12.50
    // becomes 1250.
    EXPECT_EQ(usd->parseMoney("12.50"), 1250);
    EXPECT_EQ(usd->parseMoney("12,50"), 1250);
    // Tracked stock refuses a sale price below the purchase price; untracked accepts it.
    s->prixVente = "500";
    s->prixAchat = "1000";
    EXPECT_FALSE(s->validateStep(1));
    EXPECT_EQ(errors.last(), tr("sale_price_must_exceed_purchase_price"));
    s->trackStock = false;
    // Typed while tracking is off, so the 25 is ignored and the product is stored with 0.
    s->stock = "25";
    EXPECT_TRUE(s->validateStep(1));
    // The spy must exist before the submit, which sends the signal while it runs.
    QSignalSpy finished(s.get(), &EcommerceCreateProductState::finished);
    await(s->submit());
    ASSERT_TRUE(s->createdId());
    waitFor(*s->createdId(), [](const docdb::Map& m) { return m.contains("nom"); });
    const docdb::Map m = createdOf(*s);
    EXPECT_EQ(m.value("stock"), docdb::Value(0));
    EXPECT_EQ(m.value("prix_vente"), docdb::Value(500));
    EXPECT_EQ(m.value("image"), docdb::Value(ProduitDefaults::placeholderImage));
    EXPECT_EQ(m.value("publie_en_ligne"), docdb::Value(true));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(successes.last(), tr("product_added_success"));
}

TEST_F(CreateSheet, AnEmptySalePriceIsZeroAndTheSiteSwitchedOffStartsUnpublished) {
    category("c1", "Boissons");
    auto s = open(shop("GNF", false));
    EXPECT_FALSE(s->publishOnline);
    fill(*s);
    // An empty sale price escapes the comparison with the purchase price: it is stored as 0, below
    // 1000, and the step still passes with stock tracking left at its default.
    s->prixAchat = "1000";
    EXPECT_TRUE(s->validateStep(1));
    await(s->submit());
    ASSERT_TRUE(s->createdId());
    waitFor(*s->createdId(), [](const docdb::Map& m) { return m.contains("nom"); });
    EXPECT_EQ(createdOf(*s).value("prix_vente"), docdb::Value(0));
    EXPECT_EQ(createdOf(*s).value("publie_en_ligne"), docdb::Value(false));
}

TEST_F(CreateSheet, ThePhotoUploadsAfterTheSheetClosed) {
    category("c1", "Boissons");
    auto s = open();
    fill(*s);
    s->photo = QStringLiteral("/tmp/bissap.jpg");
    await(s->submit());
    ASSERT_TRUE(s->createdId());
    // The submit does not wait for the photo, so the path is polled for. The file is named after
    // the new product, whose id must therefore be known first.
    ASSERT_TRUE(waitUntil([&] { return !storage.paths.isEmpty(); }, "the photo's upload"));
    EXPECT_EQ(storage.paths.first(), "images/produits/" + *s->createdId() + ".jpg");
}

// No category is stored here. The name is checked before the category, and each failure leaves the
// sheet on step 0 with one message.
TEST_F(CreateSheet, StepsCheckTheNameAndCategoryAndTheRightIsAskedFirst) {
    auto s = open();
    await(s->next());
    EXPECT_EQ(errors.last(), tr("product_name_required"));
    s->nom = "Jus";
    await(s->next());
    EXPECT_EQ(errors.last(), tr("category"));
    EXPECT_EQ(s->step(), 0);
    // Static, so the right can be asked from the session before a sheet is built; the answer
    // changes with the signed-in role.
    EXPECT_TRUE(EcommerceCreateProductState::mayOpen(session));
    signIn(RoleNames::caissier);
    EXPECT_FALSE(EcommerceCreateProductState::mayOpen(session));
}

}  // namespace
