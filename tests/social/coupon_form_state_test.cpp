// The coupon form and the hub's short form without widgets: their refusals, what a save
// stores (amounts typed in the main unit), what an edit carries over, and a failed code look-up.
#include "coupon_fixture.h"
#include "docdb/local_client.h"
#include "social/coupon_form_state.h"
#include "social/social_promotion_form_state.h"
#include "support/faulty_client.h"

namespace {

// Each test builds its forms through form(), over the fixture's one coupons service, settings and
// clipboard, so a coupon saved by one form is seen by the next. Without a promotion the form
// creates; with one, as in form(byCode("FIN")), it edits that promotion as it was read at that
// moment.
class CouponFormStateTest : public CouponFixture {
protected:
    std::unique_ptr<CouponFormState> form(std::optional<SocialPromotion> edited = std::nullopt, const Boutique& b = shop()) {
        return std::make_unique<CouponFormState>(coupons, world.settings(), clipboard, b, std::move(edited));
    }
    CouponFormState::Outcome save(CouponFormState& f) { return await(f.save()); }
    // Sets the three typed texts and leaves the rest at the form's defaults. The value stays text
    // here: save() is what turns it into an amount or refuses it.
    static void fill(CouponFormState& f, const QString& titre, const QString& code, const QString& valeur) {
        f.titre = titre;
        f.code = code;
        f.valeur = valeur;
    }
};

// Runs each row through a new form, then counts what was stored. Two of the six rows expect a
// save, so two documents at the end show that none of the four refusals wrote anything.
TEST_F(CouponFormStateTest, TheValueTheTitleAndTheCodeAreCheckedBeforeAnyWrite) {
    struct Case {
        const char* type;
        const char* titre;
        const char* valeur;
        const char* refusal;  // empty: saved
    };
    // 100 is the last percentage accepted and 101 the first refused, while a fixed 101 goes
    // through: the ceiling belongs to the percent type alone. An empty value, a zero and a title
    // of spaces all end in the same coupon_invalid.
    const std::vector<Case> cases = {
        {"percent", "Rentrée", "100", ""},          {"percent", "Rentrée", "101", "coupon_percent_max"},
        {"fixed", "Rentrée", "101", ""},             {"percent", "Rentrée", "", "coupon_invalid"},
        {"percent", "Rentrée", "0", "coupon_invalid"}, {"percent", "   ", "10", "coupon_invalid"},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto f = form();
        // A new code per row, CODE1 to CODE6, keeps the duplicate check out of the way: the two
        // saved rows could otherwise collide and hide the result under test.
        fill(*f, c.titre, QStringLiteral("CODE%1").arg(++n), c.valeur);
        f->setType(c.type);
        const CouponFormState::Outcome out = save(*f);
        // *c.refusal reads the first character of the text, which is the terminating zero for an
        // empty one. Such a row expects coupon_saved, and the same test gives the expected close
        // and busy values below.
        EXPECT_EQ(out.messageKey, QString::fromUtf8(*c.refusal ? c.refusal : "coupon_saved")) << c.type << " " << c.valeur;
        EXPECT_EQ(out.close, !*c.refusal);
        // A saved form stays busy until its sheet closes; a refused one is usable again.
        EXPECT_EQ(f->busy(), !*c.refusal);
        // A refusal keeps what was typed.
        EXPECT_EQ(f->valeur, QString::fromUtf8(c.valeur));
    }
    settlePosted();
    EXPECT_EQ(all().size(), 2u);
}

// Codes are compared whatever their case: "promo10" typed in a new form meets the stored PROMO10.
// The check has to leave out the document being edited, or no promotion could be saved again under
// its own code.
TEST_F(CouponFormStateTest, ACodeHeldByAnotherPromotionIsRefusedButAnEditKeepsItsOwn) {
    const QString id = put(promo("PROMO10"));
    auto fresh = form();
    fill(*fresh, "Autre", "promo10", "5");
    EXPECT_EQ(save(*fresh).messageKey, "coupon_code_exists");
    EXPECT_FALSE(fresh->busy());

    auto edit = form(byCode("PROMO10"));
    edit->titre = "Promo renommée";
    EXPECT_EQ(save(*edit).messageKey, "coupon_saved");
    settlePosted();
    ASSERT_EQ(all().size(), 1u);
    // The same id and a single document show that the edit was written in place, not as a second
    // promotion beside the first.
    EXPECT_EQ(all()[0].id, id);
    EXPECT_EQ(all()[0].titre, "Promo renommée");
    EXPECT_EQ(all()[0].code, "PROMO10");
}

TEST_F(CouponFormStateTest, AnInfluencerCouponWithoutANameStoresItsTitle) {
    auto f = form();
    // Only the title, the code and the value are filled in. With the influencer channel and no
    // name, save() falls back on the title.
    fill(*f, "Awa la styliste", "AWA", "15");
    f->setCanal("influencer");
    ASSERT_EQ(save(*f).messageKey, "coupon_saved");
    settlePosted();
    // Reads the raw field of the document, so the fallback is known to be stored and not merely
    // made up when the promotion is read back.
    EXPECT_EQ(stored("boutiques/B1/promotions_sociales/" + byCode("AWA")->id).value("influenceur_nom"), docdb::Value("Awa la styliste"));
}

TEST_F(CouponFormStateTest, AnUnlimitedCouponStaysUnlimitedAndAClearedEndDateIsRemoved) {
    const QDateTime end = world.clock.now().addDays(10);
    put(promo("FIN", [end](SocialPromotion& p) { p.dateFin = end; p.utilisationMax = 0; }));
    auto f = form(byCode("FIN"));
    // A stored maximum of 0 means no limit and is shown as an empty field. Saving that empty field
    // has to give 0 again, as checked on the raw document below.
    EXPECT_EQ(f->utilisationMax, "");
    f->setDateFin(std::nullopt);
    ASSERT_EQ(save(*f).messageKey, "coupon_saved");
    settlePosted();
    const docdb::Map m = stored("boutiques/B1/promotions_sociales/" + byCode("FIN")->id);
    // Clearing the date has to take the key out of the document. An edit that simply passed over
    // the empty date could leave the old end in force.
    EXPECT_FALSE(m.contains("date_fin"));
    EXPECT_EQ(m.value("utilisation_max"), docdb::Value(0));
}

TEST_F(CouponFormStateTest, AnEndBeforeTheStartIsRefused) {
    auto f = form();
    fill(*f, "Soldes", "SOLDES", "20");
    f->setDateDebut(QDate(2026, 2, 10));
    f->setDateFin(QDate(2026, 2, 1));
    EXPECT_EQ(save(*f).messageKey, "coupon_dates_invalid");
    // Only the end date changes between the two saves, so the same form has to be usable after the
    // refusal. One day after the start is enough to be accepted.
    f->setDateFin(QDate(2026, 2, 11));
    EXPECT_EQ(save(*f).messageKey, "coupon_saved");
    settlePosted();
    // A chosen day is stored as its first moment: 10 February becomes 10 February at 00:00.
    EXPECT_EQ(byCode("SOLDES")->dateDebut, QDateTime(QDate(2026, 2, 10), QTime(0, 0)));
}

// The currency decides the scale. In USD, "12,50" is stored as 1250 and a minimum of "50" as 5000;
// in GNF, "5000" stays 5000. Opening the stored 1250 again gives "12,50", with the comma, so an
// untouched edit does not multiply the amount a second time.
TEST_F(CouponFormStateTest, FixedAmountsAreTypedInTheMainUnitAndShownBack) {
    auto usd = form(std::nullopt, shopIn("USD"));
    fill(*usd, "Dollar", "DOL", "12,50");
    usd->setType("fixed");
    usd->montantMinimum = "50";
    ASSERT_EQ(save(*usd).messageKey, "coupon_saved");
    auto gnf = form(std::nullopt, shopIn("GNF"));
    fill(*gnf, "Franc", "GNF5", "5000");
    gnf->setType("fixed");
    ASSERT_EQ(save(*gnf).messageKey, "coupon_saved");
    settlePosted();
    EXPECT_EQ(byCode("DOL")->valeur, 1250);
    EXPECT_EQ(byCode("DOL")->montantMinimum, 5000);
    EXPECT_EQ(byCode("GNF5")->valeur, 5000);
    auto again = form(byCode("DOL"), shopIn("USD"));
    EXPECT_EQ(again->valeur, "12,50");
}

TEST_F(CouponFormStateTest, TheKitTakesTheUnsavedCodeAndTheFiguresStayAsOpened) {
    const QString id = put(promo("AWA", [](SocialPromotion& p) { p.canal = "influencer"; p.influenceurNom = "awa"; }));
    // The counters are written straight to the document, since they are order figures and not
    // something typed in the form. This has to come before the form is opened, because stats()
    // shows what the promotion held at that time.
    await(world.db().doc("boutiques/B1/promotions_sociales/" + id).update(docdb::Map{{"commandes_attribuees", 3}, {"ca_attribue", 45000}}));
    auto f = form(byCode("AWA"), shop(docdb::Map{{"slug", "chez-awa"}}));
    ASSERT_TRUE(f->showsStats());
    EXPECT_EQ(f->stats()[0].value, "3");
    // Stored as 9 while the form is open: the figure shown must stay 3.
    await(world.db().doc("boutiques/B1/promotions_sociales/" + id).update(docdb::Map{{"commandes_attribuees", 9}}));
    settlePosted();
    EXPECT_EQ(f->stats()[0].value, "3");
    // Changed but not saved. The kit has to use the text now in the field, in capitals, so "awa20"
    // gives a link ending in AWA20 while the stored code is still AWA.
    f->code = "awa20";
    EXPECT_EQ(f->copyShareKit().messageKey, "coupon_influencer_share_copied");
    EXPECT_TRUE(clipboard.text().contains("/c/AWA20")) << clipboard.text().toStdString();
    EXPECT_TRUE(clipboard.text().contains("AWA20"));
}

TEST_F(CouponFormStateTest, AFailedCodeLookUpLeavesTheFormUsable) {
    // A look-up the server refuses is not served from the cache: it fails.
    auto faulty = std::make_shared<docdb::FaultyClient>(world.local, world.clock);
    faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "lookup refused"));
    docdb::Database db(faulty);
    // A second service over the failing database, used by this form alone; the fixture's own
    // service is left as it was.
    CouponAdminService failing(db, world.guard(), session);
    CouponFormState f(failing, world.settings(), clipboard, shop());
    fill(f, "Hors ligne", "OFF", "10");
    const CouponFormState::Outcome out = await(f.save());
    // Here messageKey carries the text of the error itself and not a translation key, which is
    // what failedText tells the caller. The form must neither close nor stay busy, so that the
    // user can try again.
    EXPECT_TRUE(out.error);
    EXPECT_TRUE(out.failedText);
    EXPECT_FALSE(out.close);
    EXPECT_FALSE(f.busy());
    EXPECT_TRUE(out.messageKey.contains("lookup refused")) << out.messageKey.toStdString();
    EXPECT_TRUE(all().empty());
}

class SocialPromotionFormStateTest : public CouponFixture {};

// Only the title is changed, and every other field set below must come back as stored. The short
// form has to start from the edited promotion and lay its own fields over it; building a new one
// would reset the limit, the uses, the minimum and the end date.
TEST_F(SocialPromotionFormStateTest, AnEditHereKeepsWhatTheShortFormDoesNotShow) {
    const QDateTime end = world.clock.now().addDays(20);
    const QString id = put(promo("VIP", [end](SocialPromotion& p) {
        p.utilisationMax = 50;
        p.utilisations = 12;
        p.montantMinimum = 20000;
        p.dateFin = end;
        p.influenceurNom = "awa";
        p.canal = "whatsapp";
    }));
    SocialPromotionFormState f(coupons, shop(), byCode("VIP"));
    // The short form shows a blank for the whatsapp channel. Saving must not take that blank for a
    // choice, so the stored channel is checked again at the end.
    EXPECT_EQ(f.shownChannel(), "");
    f.titre = "VIP renommée";
    ASSERT_EQ(await(f.save()).messageKey, "social_promotion_saved");
    settlePosted();
    const SocialPromotion p = *byCode("VIP");
    EXPECT_EQ(p.id, id);
    EXPECT_EQ(p.titre, "VIP renommée");
    EXPECT_EQ(std::tuple(p.utilisationMax, p.utilisations, p.montantMinimum), std::tuple(50, 12, qint64(20000)));
    EXPECT_EQ(p.dateFin, end);
    EXPECT_EQ(p.influenceurNom, "awa");
    EXPECT_EQ(p.canal, "whatsapp");
}

TEST_F(SocialPromotionFormStateTest, APercentAbove100AndAnExistingCodeAreRefused) {
    put(promo("TAKEN"));
    SocialPromotionFormState over(coupons, shop());
    over.titre = "Trop";
    over.code = "TROP";
    over.valeur = "150";
    EXPECT_EQ(await(over.save()).messageKey, "coupon_percent_max");
    SocialPromotionFormState twice(coupons, shop());
    twice.titre = "Double";
    // Matches TAKEN only once the spaces are cut and the case is ignored.
    twice.code = " taken ";
    twice.valeur = "5";
    EXPECT_EQ(await(twice.save()).messageKey, "coupon_code_exists");
    EXPECT_FALSE(twice.busy());
    SocialPromotionFormState blank(coupons, shop());
    // An empty form gets the hub's own key, social_promotion_invalid, where the full coupon form
    // answers coupon_invalid. The percentage and duplicate refusals use the same keys in both
    // forms.
    EXPECT_EQ(await(blank.save()).messageKey, "social_promotion_invalid");
    settlePosted();
    EXPECT_EQ(all().size(), 1u);
}

}  // namespace
