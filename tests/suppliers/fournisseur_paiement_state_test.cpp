// The supplier payment form without its window: the amounts in both currencies, the opening
// and the fill, the rate memory, the checks and the save through the supplier account.
#include "catalogue/fournisseur_taux_store.h"
#include "fake_internet_probe.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "suppliers/fournisseur_paiement_state.h"
#include "suppliers_fixture.h"

using namespace docdb;
using V = FournisseurPaiementFormState::Verification;
using K = PaiementFormIssue::Kind;

namespace {

// Runs the payment form's state against stored deliveries and a fake connection probe. form()
// opens it for one document when a maximum is given, otherwise for the supplier as a whole. The
// tests then type into the form, pick a method, await save() and read the payment entry back from
// the delivery. A document's limit comes with the arguments, but a supplier's balance is loaded
// after opening and must be waited for. Saving runs the checks first, then the probe, then the
// write. The last currency and its rates live in TestWorld::kv(), so a second form in the same
// test starts from them.
class PaiementFormTest : public SuppliersFixture {
protected:
    // Tests change the probe after form() has returned and the state notices, so it works on this
    // very object. As a fixture member it outlives the states the tests create.
    FakeInternetProbe probe;

    static Fournisseur sowRecord() {
        Fournisseur f;
        f.id = "f1";
        f.nom = "Sow Import";
        return f;
    }
    // Only the currency differs from shop(). The id stays the same, so these shops share one rate
    // memory.
    static Boutique shopIn(const QString& devise) {
        Boutique b = shop();
        b.devise = devise;
        return b;
    }
    // A delivery of supplier f1 owing restant, dated on that day of March 2024.
    void livraison(const QString& id, qint64 restant, int day = 10) {
        set("livraisons_fournisseur/" + id,
            Map{{"numero", "LF-" + id}, {"date", Value(QDateTime(QDate(2024, 3, day), QTime(9, 0)))}, {"date_only", 20240300 + day},
                {"lignes", Array()}, {"fournisseur", sow()}, {"boutique", shopCopy()}, {"utilisateur", Map{{"id", "u1"}}},
                {"total", restant}, {"paiements", Array()}, {"montant_paye", 0}, {"montant_restant", restant}, {"recus", Array()},
                {"stock_applied", false}, {"supprime", false}});
    }
    // The form for the one delivery id, or, without it, for the supplier as a whole.
    std::unique_ptr<FournisseurPaiementState> form(const Boutique& b, std::optional<qint64> montantMax = std::nullopt,
                                                   const QString& documentId = "l1") {
        FournisseurPaiementScreen::Args args{b, sowRecord()};
        // Presence decides, not the value: a maximum of 0 still opens the form for a document, one
        // that is already settled.
        if (montantMax) {
            args.documentId = documentId;
            args.documentType = "livraison";
            args.documentNumero = "LF-" + documentId;
            args.montantMax = montantMax;
        }
        auto state = std::make_unique<FournisseurPaiementState>(supplierSources(), probe, args);
        state->open();
        return state;
    }
    void waitForBalance(FournisseurPaiementState& s) {
        waitOrFail([&] { return s.soldeLoaded(); }, "the supplier's balance");
    }
    Array entries(const QString& id) { return field("livraisons_fournisseur/" + id, "paiements").toArray(); }
    Map onlyEntry(const QString& id) {
        // The entry may be committed after save() has returned, and front() needs it to be there.
        pumpUntil([&] { return entries(id).size() == 1; });
        return entries(id).front().toMap();
    }
};

}  // namespace

TEST_F(PaiementFormTest, ForeignCurrency_GnfShopPayingUsdAt8600_ShowsAndStoresBothAmounts) {
    livraison("l1", 250000);
    auto s = form(shop(), 250000);
    s->form().choisirDevise("USD");
    EXPECT_EQ(s->form().montantText(), "250000") << "no rate known: the amount stays";
    // The grouping space is accepted in the rate, as is the decimal comma in the amount below.
    // 12,5 dollars are 1 250 cents, and 12.5 × 8 600 gives 107 500 GNF.
    s->form().setTauxText("8 600");
    s->form().setMontantText("12,5");
    s->choisirMethode("Cash");

    EXPECT_EQ(s->form().montantDeviseStored(), 1250);
    EXPECT_EQ(s->form().montantBoutique(), 107500);
    EXPECT_EQ(s->form().conversionLine(), Money::moneyFormat(1250, "USD") + "  ≈  " + Money::moneyFormat(107500, "GNF"));
    EXPECT_EQ(s->form().tauxHint(), "1 USD = ? GNF");
    EXPECT_EQ(await(s->save()).kind, K::enregistre);

    const Map entry = onlyEntry("l1");
    EXPECT_EQ(entry.value("montant"), Value(qint64(107500)));
    EXPECT_EQ(entry.value("montant_devise"), Value(qint64(1250)));
    // The rate is stored as a double even when it is a whole number, so readers can rely on one
    // type.
    EXPECT_TRUE(entry.value("taux").isDouble());
    EXPECT_EQ(entry.value("taux").toDouble(), 8600.0);
    EXPECT_EQ(entry.value("devise"), Value("USD"));
    EXPECT_EQ(entry.value("methode"), Value("Cash"));
    EXPECT_EQ(FournisseurTauxStore::lastDevise(TestWorld::kv(), "B1"), "USD");
}

TEST_F(PaiementFormTest, Opening_FillsTheDocumentsRemainingInTheShopCurrency) {
    struct Case {
        QString devise;
        qint64 restant;
        QString text;
    };
    // Nothing is stored here, the amounts come from the arguments alone. 1 999 euro cents become
    // 19.99, GNF has no decimals, and a remaining of 0 leaves the field empty instead of showing
    // "0".
    for (const Case& c : {Case{"EUR", 1999, "19.99"}, Case{"GNF", 250000, "250000"}, Case{"USD", 0, ""}}) {
        auto s = form(shopIn(c.devise), c.restant);
        EXPECT_EQ(s->form().devisePaiement(), c.devise);
        EXPECT_EQ(s->form().montantText(), c.text) << c.devise.toStdString();
        EXPECT_EQ(s->form().tauxText(), "");
        EXPECT_EQ(s->fullyPaid(), c.restant == 0);
        EXPECT_FALSE(s->showsTotalPaye()) << "document mode";
    }
}

TEST_F(PaiementFormTest, Check5_TheRemainingPassesAndOneMoreIsRefused) {
    livraison("l1", 250000);
    auto s = form(shop(), 250000);
    s->choisirMethode("Cash");
    s->form().setMontantText("250001");
    EXPECT_EQ(s->form().verifier(), V::depasseRestant);
    const PaiementFormIssue refused = await(s->save());
    EXPECT_EQ(refused.kind, K::refused);
    EXPECT_TRUE(refused.message.contains(Money::moneyFormat(250000, "GNF"))) << refused.message.toStdString();
    // A refused form must not cost a connection attempt.
    EXPECT_EQ(probe.asked, 0) << "the checks come before the probe";

    s->form().setMontantText("250000");
    EXPECT_EQ(await(s->save()).kind, K::enregistre);
    const Map entry = onlyEntry("l1");
    EXPECT_EQ(entry.value("montant"), Value(qint64(250000)));
    // A payment in the shop's own currency leaves these keys out altogether, where a null value
    // would still count as contained.
    for (const char* key : {"devise", "montant_devise", "taux"}) EXPECT_FALSE(entry.contains(key)) << key;
    EXPECT_TRUE(entry.value("reference").isNull());
    EXPECT_TRUE(entry.value("note").isNull());
}

TEST_F(PaiementFormTest, UnknownRate_KeepsTheAmountAsksForARateAndStopsAtCheck3) {
    auto s = form(shop(), 250000);
    // The zero serves twice: it shows that choosing a currency without a rate does not touch the
    // amount, and it sets up the second check below.
    s->form().setMontantText("0");
    s->form().choisirDevise("XOF");
    EXPECT_EQ(s->form().montantText(), "0");
    EXPECT_EQ(s->form().tauxText(), "");
    EXPECT_EQ(s->form().conversionLine(), AppTranslations::tr("enter_exchange_rate"));
    EXPECT_EQ(s->form().formatDansDevisePaiement(250000), Money::moneyFormat(250000, "GNF")) << "no rate: the shop currency";

    // The checks stop at the first failure, in a fixed order. Method, amount and rate are all
    // wrong here, and each one fixed reveals the next: method, then amount, then rate.
    EXPECT_EQ(s->form().verifier(), V::methodeManquante);
    s->choisirMethode("Cash");
    EXPECT_EQ(s->form().verifier(), V::montantNul);
    s->form().setMontantText("100");
    const PaiementFormIssue refused = await(s->save());
    EXPECT_EQ(refused.message, AppTranslations::tr("invalid_exchange_rate"));
    EXPECT_EQ(refused.title, AppTranslations::tr("error"));
}

TEST_F(PaiementFormTest, TypedRate_IsRememberedBeforeAnySave) {
    {
        // The form is destroyed at the end of this block without a save, so whatever the next one
        // finds was stored while typing.
        auto s = form(shop(), 250000);
        s->form().choisirDevise("USD");
        s->form().setTauxText("9 000");
    }
    EXPECT_EQ(FournisseurTauxStore::lastTaux(TestWorld::kv(), "B1", "USD"), 9000.0);
    auto again = form(shop(), 250000);
    EXPECT_EQ(again->form().devisePaiement(), "USD");
    EXPECT_EQ(again->form().tauxText(), "9000");
    // 250 000 / 9 000 is 27.777…, rounded to the cent.
    EXPECT_EQ(again->form().montantText(), "27.78") << "250 000 GNF at 9 000";

    again->form().choisirDevise("GNF");
    EXPECT_EQ(again->form().tauxText(), "");
    // The amount returns to the exact remaining. Converting the rounded 27.78 back would give 250
    // 020, above the limit.
    EXPECT_EQ(again->form().montantText(), "250000");
    EXPECT_EQ(form(shop(), 250000)->form().devisePaiement(), "GNF") << "the shop's own currency is remembered too";
}

TEST_F(PaiementFormTest, Reference_ClearedByATileThatIsNotACheque) {
    auto s = form(shop(), 250000);
    s->form().setReference("CHQ-001");
    s->choisirMethode("Chèque");
    EXPECT_EQ(s->form().reference(), "CHQ-001");
    EXPECT_EQ(s->referenceLabelKey(), "check_number_optional");
    // The reference typed for a cheque must not follow the payment to another method, where it
    // would be recorded under the wrong meaning.
    s->choisirMethode("Virement bancaire");
    EXPECT_EQ(s->form().reference(), "");
    EXPECT_EQ(s->referenceLabelKey(), "reference_optional");
}

TEST_F(PaiementFormTest, SupplierMode_OwingNothingIsFullyPaidWithTheTotalPaid) {
    auto s = form(shop());
    // Must be read before the wait: with no balance yet, the form offers nothing to pay.
    EXPECT_TRUE(s->fullyPaid()) << "until the balance arrives";
    waitForBalance(*s);
    EXPECT_TRUE(s->fullyPaid());
    EXPECT_TRUE(s->showsTotalPaye());
    EXPECT_EQ(s->montantRestant(), 0);
}

TEST_F(PaiementFormTest, FullBalanceFill_InUsdRecordsTheRemainingItself) {
    livraison("l1", 1000000);
    auto s = form(shop());
    waitForBalance(*s);
    EXPECT_EQ(s->form().montantText(), "1000000");
    s->form().choisirDevise("USD");
    s->form().setTauxText("8 600");
    s->form().remplirSolde();
    EXPECT_EQ(s->form().montantText(), "116.28");
    // The fill rounds 116.279… up to 116.28, so it carries the shop amount along with the text
    // instead of multiplying back. Without that, paying everything would exceed the balance by 8
    // and be refused.
    EXPECT_EQ(s->form().montantBoutique(), 1000000) << "converted back it would be 1 000 008";
    // Typing drops the amount carried by the fill: 116.29 × 8 600 is 1 000 094, over the balance
    // of 1 000 000.
    s->form().setMontantText("116.29");
    EXPECT_EQ(s->form().verifier(), V::methodeManquante);
    s->choisirMethode("Cash");
    EXPECT_EQ(s->form().verifier(), V::depasseRestant) << "a typed amount above the fill is still refused";

    // Filling again restores the exact amount, so the same form can now be saved.
    s->form().remplirSolde();
    EXPECT_EQ(await(s->save()).kind, K::enregistre);
    const Map entry = onlyEntry("l1");
    EXPECT_EQ(entry.value("montant"), Value(qint64(1000000)));
    EXPECT_EQ(entry.value("montant_devise"), Value(qint64(11628)));
    waitForField("livraisons_fournisseur/l1", "montant_restant", Value(qint64(0)));
}

TEST_F(PaiementFormTest, SecondTap_WhileTheProbeRunsIsIgnored) {
    livraison("l1", 250000);
    auto s = form(shop(), 250000);
    s->choisirMethode("Cash");
    // Set before save(), so that the first save stops inside the probe with the form still marked
    // as saving.
    probe.hold = true;
    // The task is kept and not awaited here, since it cannot finish before release().
    QCoro::Task<PaiementFormIssue> first = s->save();
    EXPECT_TRUE(s->saving());
    EXPECT_EQ(await(s->save()).kind, K::ignored);
    probe.release();
    EXPECT_EQ(await(std::move(first)).kind, K::enregistre);
    EXPECT_FALSE(s->saving());
    EXPECT_EQ(probe.asked, 1);
    // Fails unless the delivery ends up with one entry, the proof that the second tap wrote
    // nothing.
    onlyEntry("l1");
}

TEST_F(PaiementFormTest, Offline_ShowsTheConnectionDialogAndWritesNothing) {
    livraison("l1", 250000);
    auto s = form(shop(), 250000);
    s->choisirMethode("Cash");
    probe.reachable = false;
    const PaiementFormIssue issue = await(s->save());
    EXPECT_EQ(issue.kind, K::connexionRequise);
    EXPECT_EQ(issue.title, AppTranslations::tr("connection_required"));
    EXPECT_EQ(issue.message, AppTranslations::tr("internet_required"));
    EXPECT_TRUE(entries("l1").empty());
}

// The connection the form asks for is the deployment's back end, whatever the device's settings.
TEST_F(PaiementFormTest, SavesWhereTheDeploymentsBackEndAnswers) {
    DeploymentBackend backend(world.clock);
    int n = 0;
    for (const DeploymentCase& c : kDeploymentCases) {
        // A fresh delivery for each case, so that an entry written by an earlier one cannot be
        // mistaken for this one's.
        const QString id = "l" + QString::number(++n);
        livraison(id, 250000);
        // The probe keeps a pointer into backend, which is declared outside the loop and so stays
        // valid for each case.
        probe.answeredBy = &backend.of(c);
        auto s = form(shop(), 250000, id);
        s->choisirMethode("Cash");
        const PaiementFormIssue issue = await(s->save());
        EXPECT_EQ(issue.kind, c.saves ? K::enregistre : K::connexionRequise) << c.what;
        if (c.saves) onlyEntry(id);
        else EXPECT_TRUE(entries(id).empty()) << c.what;
    }
}

TEST_F(PaiementFormTest, FailedSave_InSupplierModeReloadsTheBalanceBeforeAnotherTry) {
    livraison("l1", 100000);
    auto s = form(shop());
    waitForBalance(*s);
    ASSERT_EQ(s->montantRestant(), 100000);
    // Another device pays 40 000 while the form is open.
    livraison("l1", 60000);
    s->choisirMethode("Cash");
    // Armed after the balance has loaded, so the failure hits the save. It strikes a single query
    // read, which lets the reload that follows succeed.
    world.faulty->failWith(FaultyClient::Kind::QueryRead, Error(Code::PermissionDenied, "refused"), false, 1);

    const PaiementFormIssue failed = await(s->save());
    EXPECT_EQ(failed.kind, K::echec);
    EXPECT_TRUE(failed.message.startsWith(AppTranslations::tr("save_error") + ": ")) << failed.message.toStdString();
    // Read without waiting: save() has already finished the reload when it returns.
    EXPECT_EQ(s->montantRestant(), 60000) << "the balance read again";
    EXPECT_EQ(s->form().montantText(), "100000") << "the typed values stay";
    // The kept 100 000 is now measured against 60 000, so a second tap cannot overpay the
    // delivery.
    EXPECT_EQ(await(s->save()).kind, K::refused);
    EXPECT_TRUE(entries("l1").empty());
}
