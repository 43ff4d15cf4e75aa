/*
 * Checks how a company's payslip layout is listed, read, chosen, saved and shown in a sample. The
 * choice is kept in the company document and copied into the company map inside each of its shops,
 * so most tests set the two to different values and see which one wins. Reading turns an unusable
 * id into layout 1, and saving does the same before it writes. Saving first checks the right and
 * the company, then finds the shops, then writes in batches.
 */
#include "foundation/app_translations.h"
#include "hr/bulletin_template_service.h"
#include "hr/bulletin_templates.h"
#include "hr_fixture.h"
#include "session/boutique.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Value;
using TplCall = docdb::FaultyClient::Kind;

class BulletinTemplatesTest : public HrFixture {
protected:
    // A new service for each call, so that no result can come from something an earlier call
    // remembered. What the calls share is the store behind sources().
    BulletinTemplateService service() { return BulletinTemplateService(sources()); }

    // A payslip of Awa whose shop copy carries the given company map.
    static Bulletin payslipWith(std::optional<Map> ownCompany, Value shopCompany) {
        Bulletin b;
        b.id = QStringLiteral("e1_2025_03");
        b.employe.id = QStringLiteral("e1");
        b.employe.nom = QStringLiteral("Awa Camara");
        b.employe.entreprise = std::move(ownCompany);
        b.employe.boutique = Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}};
        // A null value leaves the key out altogether, which is a different case from a company map
        // that is present but lacks an id or a layout.
        if (!shopCompany.isNull()) b.employe.boutique.insert(QStringLiteral("entreprise"), shopCompany);
        return b;
    }
    int resolved(const Bulletin& b) { return await(service().resolveForBulletin(b)).id; }
    Value modeleIn(const QString& path) { return stored(path).value(QStringLiteral("modele_bulletin")); }
    // Reads the choice inside the shop's embedded company map, the place a save has to keep in
    // step with the company document.
    static Value shopModele(const Map& shop) { return shop.value(QStringLiteral("entreprise")).toMap().value(QStringLiteral("modele_bulletin")); }
};

}  // namespace

TEST_F(BulletinTemplatesTest, TheCatalogueHoldsTenLayoutsWhoseTextsAreInBothTables) {
    const auto& all = BulletinTemplates::all();
    // Fatal because the checks further down read fixed positions up to 9.
    ASSERT_EQ(all.size(), 10u);
    for (size_t i = 0; i < all.size(); ++i) {
        const BulletinTemplateDefinition& t = all[i];
        // Ids follow the position, counted from one. Inserting a layout in the middle would
        // renumber those after it, and companies that saved a number would get another layout.
        EXPECT_EQ(t.id, int(i) + 1);
        EXPECT_EQ(t.descriptionKey, t.labelKey + QStringLiteral("_desc"));
        // Every locale is tried with both keys, so a text added to one table and forgotten in
        // another fails here with the key and locale named.
        for (const QString& locale : AppTranslations::locales())
            for (const QString& key : {t.labelKey, t.descriptionKey})
                EXPECT_TRUE(AppTranslations::contains(locale, key)) << key.toStdString() << " in " << locale.toStdString();
    }
    // Positions count from zero, so these lines look at layouts 3, 9 and 10.
    EXPECT_EQ(all[2].fontScale, 0.92);
    EXPECT_EQ(all[2].marginHorizontal, 36);
    EXPECT_EQ(all[8].marginVertical, 48);
    EXPECT_EQ(all[9].accentColor, 0xFF0F172Au);
    EXPECT_EQ(all[9].metrics, BulletinMetricsVariant::pills);
    for (const char* key : {"preview_employee_name", "preview_employee_role", "preview_employee_dept"})
        for (const QString& locale : AppTranslations::locales()) EXPECT_TRUE(AppTranslations::contains(locale, QString::fromUtf8(key))) << key;
}

// Layout 1 is the fallback for a missing id as well as for one on either side of 1 to 10. An id
// too large is not brought back to the nearest valid one: 11 gives 1, not 10.
TEST_F(BulletinTemplatesTest, AnIdOutOfRangeOrUnreadableGivesLayoutOne) {
    EXPECT_EQ(BulletinTemplates::byId(std::nullopt).id, 1);
    EXPECT_EQ(BulletinTemplates::byId(0).id, 1);
    EXPECT_EQ(BulletinTemplates::byId(11).id, 1);
    EXPECT_EQ(BulletinTemplates::byId(10).labelKey, QStringLiteral("bulletin_tpl_formal"));
    struct Case {
        Value stored;
        int id;
    };
    // A whole number is accepted as a number or as its plain digits. "7.0" is refused although it
    // equals 7, so the text must read as an integer.
    for (const Case& c : {Case{Value(7), 7}, Case{Value("7"), 7}, Case{Value("7.0"), 1}, Case{Value("sept"), 1},
                          Case{Value(), 1}, Case{Value(1.5), 1}, Case{Value(42), 1}, Case{Value(-3), 1}, Case{Value(true), 1}})
        EXPECT_EQ(BulletinTemplates::parseId(c.stored), c.id) << c.stored.debugString().toStdString();
    EXPECT_EQ(BulletinTemplateService::readEmbedded(Value(Map{{"modele_bulletin", "6"}})), 6);
    // The layout is looked up inside a company map. A bare "6" is not a map, and so it counts as
    // no choice even though it would be valid as an id.
    EXPECT_EQ(BulletinTemplateService::readEmbedded(Value("6")), 1);
}

// The company document decides once it exists, even without the field; the shop copy only
// when there is no company to ask, or its document is missing or cannot be read.
TEST_F(BulletinTemplatesTest, APayslipTakesTheCompanyDocumentsLayoutBeforeItsShopCopy) {
    set(QStringLiteral("entreprises/E1"), Map{{"nom", "Kaloum SA"}});
    set(QStringLiteral("entreprises/E2"), Map{{"nom", "Ratoma SARL"}, {"modele_bulletin", "3"}});
    // Company E1 has a document without a layout, and that means layout 1. The 5 in the shop copy
    // is out of date by this rule and must not come back.
    EXPECT_EQ(resolved(payslipWith(Map{{"id", "E1"}}, Value(Map{{"id", "E1"}, {"modele_bulletin", 5}}))), 1);
    // The employee carries no company here, so the id is taken from the shop copy. It leads to the
    // document of E2, whose 3 wins over the copy's 5.
    EXPECT_EQ(resolved(payslipWith(std::nullopt, Value(Map{{"id", "E2"}, {"modele_bulletin", 5}}))), 3);
    EXPECT_EQ(resolved(payslipWith(std::nullopt, Value(Map{{"modele_bulletin", 6}}))), 6);
    EXPECT_EQ(resolved(payslipWith(std::nullopt, Value(Map{{"nom", "sans id"}}))), 1);
    EXPECT_EQ(resolved(payslipWith(std::nullopt, Value())), 1);
    // The copy names a company that has no document, so its own 8 is used.
    EXPECT_EQ(resolved(payslipWith(std::nullopt, Value(Map{{"id", "E9"}, {"modele_bulletin", 8}}))), 8);

    EXPECT_EQ(await(service().resolveForEntreprise(QStringLiteral("E2"))).id, 3);
    EXPECT_EQ(await(service().resolveForEntreprise(QStringLiteral("E1"))).id, 1);
    // Asking by company id brings no shop copy along, so a missing document ends at layout 1.
    EXPECT_EQ(await(service().resolveForEntreprise(QStringLiteral("E9"))).id, 1);

}

TEST_F(BulletinTemplatesTest, SavingALayoutWritesTheCompanyAndEveryShopCopyNormalised) {
    set(QStringLiteral("entreprises/E1"), Map{{"nom", "Kaloum SA"}, {"modele_bulletin", 4}});
    set(QStringLiteral("boutiques/B1"), Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}, {"nom", "Kaloum SA"}, {"modele_bulletin", 4}}}});
    set(QStringLiteral("boutiques/B2"), Map{{"nom", "Matam"}, {"entreprise", Map{{"id", "E1"}, {"nom", "Kaloum SA"}}}});
    set(QStringLiteral("boutiques/B3"), Map{{"nom", "Autre"}, {"entreprise", Map{{"id", "E2"}, {"modele_bulletin", 4}}}});

    // Counted from here because the setup above may have made commits of its own; the difference
    // is what the save did.
    const int commits = calls(TplCall::Commit);
    // The 42 is turned into 1 before writing, so the documents never receive an id outside the
    // catalogue and their readers agree.
    await(service().saveForEntreprise(QStringLiteral("E1"), 42));
    EXPECT_EQ(calls(TplCall::Commit) - commits, 1) << "one batch";
    EXPECT_EQ(modeleIn(QStringLiteral("entreprises/E1")), Value(1));
    for (const char* shop : {"boutiques/B1", "boutiques/B2"}) {
        const Map data = stored(QString::fromUtf8(shop));
        EXPECT_EQ(shopModele(data), Value(1)) << shop;
        // The company's name is still in the copy: setting the layout must not cost the shop the
        // rest of its company data.
        EXPECT_EQ(data.value(QStringLiteral("entreprise")).toMap().value(QStringLiteral("nom")), Value("Kaloum SA")) << shop;
    }
    EXPECT_EQ(shopModele(stored(QStringLiteral("boutiques/B3"))), Value(4)) << "another company's shop";

    // A company the shops cannot copy (no name) gets only its choice set in each copy.
    set(QStringLiteral("entreprises/E1"), Map{{"modele_bulletin", 4}});
    await(service().saveForEntreprise(QStringLiteral("E1"), 7));
    EXPECT_EQ(modeleIn(QStringLiteral("entreprises/E1")), Value(7));
    EXPECT_EQ(shopModele(stored(QStringLiteral("boutiques/B2"))), Value(7));
}

TEST_F(BulletinTemplatesTest, ACompanyWithoutShopsUpdatesOnlyItsDocumentAndManyShopsTakeSeveralBatches) {
    set(QStringLiteral("entreprises/E3"), Map{{"nom", "Seule"}});
    // Taken before the save, to show that a company without shops does not cause one to be
    // created.
    const qint64 shops = count(QStringLiteral("boutiques"));
    await(service().saveForEntreprise(QStringLiteral("E3"), 5));
    EXPECT_EQ(modeleIn(QStringLiteral("entreprises/E3")), Value(5));
    EXPECT_EQ(count(QStringLiteral("boutiques")), shops);

    set(QStringLiteral("entreprises/E1"), Map{{"nom", "Kaloum SA"}});
    docdb::WriteBatch batch = world.db().batch();
    for (int i = 0; i < 460; ++i)
        batch.set(world.db().doc(QStringLiteral("boutiques/S%1").arg(i)), Map{{"nom", "S"}, {"entreprise", Map{{"id", "E1"}}}});
    await(batch.commit());
    // Read after the shops are stored, so that the setup's own batch is not counted as part of the
    // save.
    const int commits = calls(TplCall::Commit);
    await(service().saveForEntreprise(QStringLiteral("E1"), 2));
    // The 460 shops and the company document make 461 writes, one more than the number of shops,
    // hence 450 + 11.
    EXPECT_EQ(calls(TplCall::Commit) - commits, 2) << "450 writes, then the 11 left";
    EXPECT_EQ(shopModele(stored(QStringLiteral("boutiques/S0"))), Value(2));
    // The shops with the lowest and highest numbers are both checked, so a save that stopped after
    // its first batch would be likely to show.
    EXPECT_EQ(shopModele(stored(QStringLiteral("boutiques/S459"))), Value(2));
}

TEST_F(BulletinTemplatesTest, SavingNeedsTheRightToManagePayslipsAndACompany) {
    set(QStringLiteral("entreprises/E1"), Map{{"nom", "Kaloum SA"}, {"modele_bulletin", 4}});
    // Validating payslips and managing them are separate rights, and choosing the layout needs the
    // second. The refusal text joins the error code and the message key.
    grantOnly({UserAction::validerBulletins});
    EXPECT_EQ(refusalOf([&] { await(service().saveForEntreprise(QStringLiteral("E1"), 2)); }),
              QStringLiteral("permission-denied permission_denied"));
    EXPECT_EQ(modeleIn(QStringLiteral("entreprises/E1")), Value(4));
    // With the right granted, the next refusal can come from the empty company id alone.
    grantOnly({UserAction::gererBulletins});
    EXPECT_EQ(refusalOf([&] { await(service().saveForEntreprise(QString(), 2)); }),
              QStringLiteral("invalid-argument rh_no_entreprise_warning"));
    // The failure hits the query that looks for the shops. Had the company been written first, it
    // would hold layout 2 while its shops kept the old one.
    world.faulty->failWith(TplCall::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "refused"));
    EXPECT_FALSE(refusalOf([&] { await(service().saveForEntreprise(QStringLiteral("E1"), 2)); }).isEmpty());
    EXPECT_EQ(modeleIn(QStringLiteral("entreprises/E1")), Value(4)) << "nothing written before the shops are known";
}

TEST_F(BulletinTemplatesTest, TheSamplePayslipIsTheShopsDemonstrationInTheChosenLayout) {
    Boutique shop;
    shop.id = QStringLiteral("B1");
    shop.nom = QStringLiteral("Boutique Kaloum");
    shop.entreprise = Map{{"id", "E1"}, {"nom", "Kaloum SA"}, {"modele_bulletin", 2}};
    // The sample takes its month and year from the clock, so fixing it at March 2025 fixes the
    // "03" and 2025 expected below.
    world.clock.setNow(QDateTime(QDate(2025, 3, 9), QTime(8, 30)));

    // The shop's saved layout is 2 and the one asked for is 42. The sample follows the request,
    // normalised to 1, in both places a payslip can carry it: the employee's company and the shop
    // copy.
    const Bulletin bare = service().sampleBulletin(shop, 42);
    // A shop without contact details gets a made-up e-mail on the sample, while the telephone
    // stays empty.
    EXPECT_EQ(bare.employe.email, QStringLiteral("employe@exemple.com"));
    EXPECT_EQ(bare.employe.telephone, QString());
    EXPECT_EQ(bare.employe.entreprise->value(QStringLiteral("modele_bulletin")), Value(1));
    EXPECT_EQ(bare.employe.boutique.value(QStringLiteral("entreprise")).toMap().value(QStringLiteral("modele_bulletin")), Value(1));
    EXPECT_EQ(bare.employe.boutique.value(QStringLiteral("nom")), Value("Boutique Kaloum"));
    EXPECT_EQ(bare.periode, QStringLiteral("03"));
    EXPECT_EQ(bare.annee, 2025);
    EXPECT_EQ(bare.employe.nom, tr(QStringLiteral("preview_employee_name")));
    EXPECT_EQ(bare.totalBrut, 2650000.0);
    EXPECT_EQ(bare.totalRetenues, 45000.0);
    // The sample's figures agree with one another, 2 650 000 − 45 000 = 2 605 000, like those of a
    // real payslip.
    EXPECT_EQ(bare.totalNet, 2605000.0);
    ASSERT_EQ(bare.lignes.size(), 3u);
    EXPECT_EQ(bare.lignes[2].type, QStringLiteral("deduction"));
    EXPECT_EQ(bare.statut, QStringLiteral("brouillon"));

    shop.email = QStringLiteral("kaloum@exemple.gn");
    shop.telephone = QStringLiteral("620112233");
    shop.banque = QStringLiteral("Ecobank");
    // Once the shop has its own e-mail, telephone and bank, these replace the placeholders.
    const Bulletin full = service().sampleBulletin(shop, 7);
    EXPECT_EQ(full.employe.email, QStringLiteral("kaloum@exemple.gn"));
    EXPECT_EQ(full.employe.telephone, QStringLiteral("620112233"));
    EXPECT_EQ(full.employe.nomBanque, QStringLiteral("Ecobank"));
    EXPECT_EQ(full.employe.entreprise->value(QStringLiteral("modele_bulletin")), Value(7));
    // The preview sets the layout on copies of the company map. Changing the shop's own map would
    // make a mere look at a layout seem like a choice.
    EXPECT_EQ(shop.entreprise.value(QStringLiteral("modele_bulletin")), Value(2)) << "the shop itself is left as it is";
}
