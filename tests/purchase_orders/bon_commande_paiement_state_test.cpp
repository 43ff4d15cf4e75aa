// The purchase-order payment form without its window: its summary and history, the checks
// with its own texts, and a save that reads the order again before appending to it.
#include "../suppliers/fake_internet_probe.h"
#include "../suppliers/suppliers_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "purchase_orders/bon_commande_paiement_state.h"

using namespace docdb;
using K = PaiementFormIssue::Kind;

namespace {

// Each test stores an order at bons_commande/b1, opens a form on a copy of it and then reads the
// stored document back to see what the save did. The probe plays the connection check, and its
// answer may be changed between two saves of the same form.
class BonPaiementTest : public SuppliersFixture {
protected:
    FakeInternetProbe probe;

    // An active cash entry in francs unless told otherwise. The extra fields go in last, so they
    // replace a default of the same name, as a reference given there replaces the null one.
    static Map entry(const QString& id, qint64 montant, bool supprime = false, Map extra = {}) {
        Map m{{"id", id}, {"montant", montant}, {"methode", "Espèces"}, {"reference", Value()}, {"note", Value()},
              {"date", Value(QDateTime(QDate(2025, 3, 7), QTime(10, 0)))}, {"utilisateur", Map{{"id", "u1"}}}, {"supprime", supprime}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        return m;
    }
    // A received order (of 500 000 unless told) with these entries; paid and remaining over the
    // active ones.
    BonCommande order(const Array& paiements = {}, qint64 total = 500000) {
        // Deleted entries stay in the list but count for nothing: 100 000 deleted and 107 500
        // active give 107 500 paid and 392 500 remaining of 500 000.
        qint64 paid = 0;
        for (const Value& p : paiements)
            if (!p.toMap().value("supprime").toBool()) paid += p.toMap().value("montant").toInt();
        set("bons_commande/b1", Map{{"numero", "BC000042"}, {"date", Value(QDateTime(QDate(2025, 3, 1), QTime(9, 0)))},
                                    {"date_only", 20250301}, {"statut", "recu"}, {"lignes", Array()}, {"fournisseur", sow()},
                                    {"boutique", shopCopy()}, {"utilisateur", Map{{"id", "u1"}}}, {"total", total},
                                    {"paiements", paiements}, {"montant_paye", paid}, {"montant_restant", total - paid}});
        // The returned order is a copy read at this moment. A later call to order() rewrites b1
        // and leaves the earlier copy as it was, which lets a test give the form an outdated
        // order.
        return BonCommande::fromJson("b1", get("bons_commande/b1").data());
    }
    std::unique_ptr<BonCommandePaiementState> form(const BonCommande& o) {
        auto s = std::make_unique<BonCommandePaiementState>(supplierSources(), probe, BonCommandePaiementScreen::Args{o, shop()});
        s->open();
        return s;
    }
    Array stored() { return field("bons_commande/b1", "paiements").toArray(); }
};

}  // namespace

TEST_F(BonPaiementTest, ThreeHundredThousandLeft_AcceptsItAndRefusesOneMore) {
    // 500 000 less the 200 000 already paid leaves 300 000, which the form proposes as its amount
    // on opening.
    auto s = form(order({Value(entry("p1", 200000))}));
    EXPECT_EQ(s->form().montantText(), "300000");
    EXPECT_EQ(s->resteText(), Money::moneyFormat(300000, "GNF"));
    EXPECT_EQ(s->dejaPayeText(), Money::moneyFormat(200000, "GNF"));
    EXPECT_EQ(s->bonLabel(), "Bon N° BC000042");
    EXPECT_EQ(s->fournisseurNom(), "Sow Import");

    // The proposed amount is already valid, so the missing method is what stops this save.
    PaiementFormIssue noMethod = await(s->save());
    EXPECT_EQ(noMethod.message, "Veuillez sélectionner une méthode de paiement");
    EXPECT_EQ(noMethod.title, "Méthode de paiement requise");
    s->choisirMethode("Espèces");
    // One franc above the balance is refused, while the exact balance is accepted further down on
    // the same form.
    s->form().setMontantText("300001");
    const PaiementFormIssue refused = await(s->save());
    EXPECT_EQ(refused.message, "Le montant ne peut pas dépasser le montant restant (300 000 FG)");
    EXPECT_EQ(refused.title, "Montant invalide");

    s->form().setMontantText("300000");
    const PaiementFormIssue saved = await(s->save());
    EXPECT_EQ(saved.kind, K::enregistre);
    EXPECT_EQ(saved.message, "Le paiement a été enregistré avec succès");
    // Waits until the stored balance reaches 0 before the paid total is read: 200 000 + 300 000 =
    // 500 000.
    waitForField("bons_commande/b1", "montant_restant", Value(qint64(0)));
    EXPECT_EQ(field("bons_commande/b1", "montant_paye"), Value(qint64(500000)));
}

TEST_F(BonPaiementTest, PaymentRecordedElsewhere_AfterTheListReadTheOrderIsKept) {
    const BonCommande asListed = order({Value(entry("p1", 200000))});
    auto s = form(asListed);
    // Another device appends 100 000 after the list read the order.
    order({Value(entry("p1", 200000)), Value(entry("p2", 100000))});
    s->choisirMethode("Virement");
    // 250 000 fits the 300 000 the form was opened with but not the 200 000 now stored, so the
    // refusal shows which of the two was used.
    s->form().setMontantText("250000");
    const PaiementFormIssue refused = await(s->save());
    EXPECT_EQ(refused.message, "Le montant ne peut pas dépasser le montant restant (200 000 FG)") << "checked against the stored order";
    EXPECT_EQ(stored().size(), 2u);

    // 150 000 fits the stored balance: 300 000 + 150 000 gives 450 000 paid and 50 000 left.
    // Finding p2 still in second place shows that the new entry was added to the stored list, not
    // to the one the form was opened with.
    s->form().setMontantText("150000");
    EXPECT_EQ(await(s->save()).kind, K::enregistre);
    pumpUntil([&] { return stored().size() == 3; });
    EXPECT_EQ(stored()[1].toMap().value("id"), Value("p2"));
    EXPECT_EQ(stored()[2].toMap().value("montant"), Value(qint64(150000)));
    EXPECT_EQ(field("bons_commande/b1", "montant_paye"), Value(qint64(450000)));
    EXPECT_EQ(field("bons_commande/b1", "montant_restant"), Value(qint64(50000)));
}

TEST_F(BonPaiementTest, FullBalanceFill_InUsdSavesTheRemaining) {
    auto s = form(order({}, 1000000));
    s->form().choisirDevise("USD");
    // The rate is typed with a space between thousands. 1 000 000 / 8 600 = 116.279, shown as
    // 116.28.
    s->form().setTauxText("8 600");
    s->form().remplirSolde();
    EXPECT_EQ(s->form().montantText(), "116.28");
    s->choisirMethode("Espèces");
    EXPECT_EQ(await(s->save()).kind, K::enregistre);
    pumpUntil([&] { return stored().size() == 1; });
    const Map e = stored()[0].toMap();
    // Converting the rounded 116.28 back gives 1 000 008, which is 8 over the balance. The entry
    // has to hold the exact 1 000 000, or filling in the full balance would overpay the order.
    EXPECT_EQ(e.value("montant"), Value(qint64(1000000)));
    // The foreign amount is stored in hundredths, so 116.28 becomes 11628.
    EXPECT_EQ(e.value("montant_devise"), Value(qint64(11628)));
    EXPECT_EQ(e.value("devise"), Value("USD"));
}

TEST_F(BonPaiementTest, History_ShowsTheEntriesNotDeletedWithTheirForeignAmount) {
    // p1 is deleted and must be missing from both the history and the paid total. For p2, 1250
    // hundredths are 12.50 USD, and 12.50 × 8 600 = 107 500.
    auto s = form(order({Value(entry("p1", 100000, true)),
                         Value(entry("p2", 107500, false, Map{{"devise", "USD"}, {"montant_devise", 1250}, {"taux", 8600.0},
                                                                {"reference", "VIR-9"}, {"note", "acompte"}}))}));
    const auto lines = s->historique();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].montant, Money::moneyFormat(107500, "GNF"));
    EXPECT_EQ(lines[0].methode, "Espèces");
    EXPECT_EQ(lines[0].payeEn, AppTranslations::tr("paid_in") + ": " + Money::moneyFormat(1250, "USD"));
    EXPECT_EQ(lines[0].reference, "VIR-9");
    EXPECT_EQ(lines[0].note, "acompte");
    EXPECT_TRUE(lines[0].date.has_value());
    EXPECT_EQ(s->dejaPayeText(), Money::moneyFormat(107500, "GNF"));
}

TEST_F(BonPaiementTest, MethodChoice_NeverClearsTheReference) {
    auto s = form(order());
    s->form().setReference("REF-1");
    // The methods are chosen one after the other on the same form, so the reference has to survive
    // each change and not just the first.
    for (const QString& m : BonCommandePaiementState::methodes()) {
        s->choisirMethode(m);
        EXPECT_EQ(s->form().reference(), "REF-1") << m.toStdString();
    }
}

TEST_F(BonPaiementTest, ChecksInOrder_WithTheFormsOwnTexts) {
    auto s = form(order());
    s->choisirMethode("Espèces");
    s->form().setMontantText("");
    EXPECT_EQ(await(s->save()).message, "Le montant doit être supérieur à 0");
    // The amount of 100 now passes, and the check that fails is the rate, as none was typed for
    // XOF. It shares its title with the amount check.
    s->form().choisirDevise("XOF");
    s->form().setMontantText("100");
    const PaiementFormIssue rate = await(s->save());
    EXPECT_EQ(rate.message, AppTranslations::tr("invalid_exchange_rate"));
    EXPECT_EQ(rate.title, "Montant invalide");
    // Back in francs no rate is needed, so the connection is the one obstacle left. The empty list
    // at the end covers all three refused saves.
    s->form().choisirDevise("GNF");
    s->form().setMontantText("1000");
    probe.reachable = false;
    const PaiementFormIssue offline = await(s->save());
    EXPECT_EQ(offline.kind, K::connexionRequise);
    EXPECT_EQ(offline.title, "Connexion requise");
    EXPECT_TRUE(stored().empty());
}

// The connection the form asks for is the deployment's back end, whatever the device's settings.
TEST_F(BonPaiementTest, SavesWhereTheDeploymentsBackEndAnswers) {
    DeploymentBackend backend(world.clock);
    order();
    size_t entries = 0;
    for (const DeploymentCase& c : kDeploymentCases) {
        // The cases share one stored order, so each form is opened on what the earlier cases left
        // there.
        auto s = form(BonCommande::fromJson("b1", get("bons_commande/b1").data()));
        s->choisirMethode("Espèces");
        s->form().setMontantText("1000");
        probe.answeredBy = &backend.of(c);
        const PaiementFormIssue issue = await(s->save());
        EXPECT_EQ(issue.kind, c.saves ? K::enregistre : K::connexionRequise) << c.what;
        if (c.saves) ++entries;
        // After a refused case the expected count is unchanged and this wait is already satisfied.
        // After a saved one it lets the new entry arrive before the sizes are compared.
        pumpUntil([&] { return stored().size() == entries; });
        EXPECT_EQ(stored().size(), entries) << c.what;
    }
}

TEST_F(BonPaiementTest, WithoutTheRightToChangeOrders_OnlyTheSummaryAndARefusal) {
    signInWith({"voirBonCommande"});
    auto s = form(order({Value(entry("p1", 200000))}));
    EXPECT_FALSE(s->peutPayer());
    EXPECT_FALSE(s->showsEntry());
    EXPECT_EQ(s->historique().size(), 1u);
    s->choisirMethode("Espèces");
    const PaiementFormIssue refused = await(s->save());
    EXPECT_EQ(refused.kind, K::refused);
    EXPECT_EQ(refused.message, AppTranslations::tr("access_denied"));
    // The right is checked before the connection: a refused user never causes the probe to be
    // asked.
    EXPECT_EQ(probe.asked, 0);
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(BonPaiementTest, SecondTap_WhileTheProbeRunsIsIgnored) {
    auto s = form(order());
    s->choisirMethode("Espèces");
    s->form().setMontantText("1000");
    // The held probe keeps the first save suspended halfway, so the second call finds it still
    // running.
    probe.hold = true;
    QCoro::Task<PaiementFormIssue> first = s->save();
    EXPECT_EQ(await(s->save()).kind, K::ignored);
    // The release has to come before the first save is awaited, or that wait would have nothing to
    // end it.
    probe.release();
    EXPECT_EQ(await(std::move(first)).kind, K::enregistre);
    pumpUntil([&] { return stored().size() == 1; });
}
