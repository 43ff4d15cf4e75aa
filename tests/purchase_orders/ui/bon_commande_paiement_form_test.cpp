// The purchase-order payment form as a person sees it at desktop and phone widths: the entry
// under the summary and history, the fully-paid order, and what a user who may not change
// orders is left with.
#include "../../suppliers/fake_internet_probe.h"
#include "../../suppliers/suppliers_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "purchase_orders/bon_commande_paiement_state.h"
#include "purchase_orders/ui/bon_commande_paiement_form.h"
#include "suppliers/ui/paiement_saisie_fields.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "support/ui_theme_once.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

using namespace docdb;

namespace {

// Stores an order, builds the payment form on it and photographs the result. The tests differ in
// the amount left to pay and in the rights of the signed-in user, which decide whether a new
// payment can be entered.
class BonPaiementFormTest : public SuppliersFixture {
protected:
    FakeInternetProbe probe;
    ToastCenter toasts{world.clock};

    BonPaiementFormTest() { testui::installTheme(); }

    // Writes the order and reads it back, so the form works on a document that went through the
    // store. The paid amount is given separately and must agree with the entries passed: the
    // single entry used here is worth 200000, so a total of 500000 leaves 300000 and a total of
    // 200000 leaves 0.
    BonCommande order(qint64 total, const Array& paiements, qint64 paid) {
        set("bons_commande/b1", Map{{"numero", "BC000042"}, {"date", Value(QDateTime(QDate(2025, 3, 1), QTime(9, 0)))},
                                    {"date_only", 20250301}, {"statut", "recu"}, {"lignes", Array()}, {"fournisseur", sow()},
                                    {"boutique", shopCopy()}, {"utilisateur", Map{{"id", "u1"}}}, {"total", total},
                                    {"paiements", paiements}, {"montant_paye", paid}, {"montant_restant", total - paid}});
        return BonCommande::fromJson("b1", get("bons_commande/b1").data());
    }
    // An earlier payment made in dollars. 200000 GNF at a rate of 8600 is about 23.26 USD, held as
    // 2326 cents; montant stays in the shop's currency. The history shows both amounts.
    static Value usdEntry() {
        return Value(Map{{"id", "p1"}, {"montant", 200000}, {"methode", "Virement"}, {"reference", "VIR-77"}, {"note", "Acompte"},
                         {"date", Value(QDateTime(QDate(2025, 3, 3), QTime(10, 0)))}, {"utilisateur", Map{{"id", "u1"}}},
                         {"supprime", false}, {"devise", "USD"}, {"montant_devise", 2326}, {"taux", 8600.0}});
    }
    std::unique_ptr<BonCommandePaiementForm> form(QSize size, const BonCommande& o) {
        // Widths under 600 pixels ask for the narrow layout, as a page would on a phone. The two
        // callbacks do nothing, since no test here closes or saves the form.
        auto f = std::make_unique<BonCommandePaiementForm>(supplierSources(), probe, toasts, BonCommandePaiementScreen::Args{o, shop()},
                                                           size.width() < 600, [] {}, [] {});
        f->resize(size);
        f->show();
        QApplication::processEvents();
        return f;
    }
    // The fields' boxes take their height once the posted layout requests are handled.
    static void settled(QWidget* w) {
        // Fields that are absent or hidden count as settled at once; otherwise a paid order or a
        // user without the right would wait for a height that never comes.
        waitOrFail(
            [w] {
                auto* fields = w->findChild<QWidget*>("paiementSaisie");
                return !fields || !fields->isVisible() || fields->height() >= fields->sizeHint().height();
            },
            "the form's layout");
    }
    void shoot(QWidget* w, const QString& name, QSize size, const renders::Expect& expect) {
        // Comes before the picture, because a box still short of its height would cut off the
        // texts being checked.
        settled(w);
        EXPECT_TRUE(w->grab().save(renders::renderDir("purchase_orders") + "/" + name + "_" + QString::number(size.width()) + ".png"));
        EXPECT_EQ(renders::findingsIn(w, expect), "") << name.toStdString() << " " << size.width();
    }
};

}  // namespace

TEST_F(BonPaiementFormTest, Renders_TheNewPaymentUnderTheSummaryAndHistory) {
    const BonCommande o = order(500000, {usdEntry()}, 200000);
    for (const QSize size : {renders::desktop, renders::phone}) {
        auto f = form(size, o);
        // The currency is chosen and its rate set before the balance is filled in, as the amount
        // depends on both: the 300000 GNF still due come to about 34.88 USD at 8600.
        f->state().form().choisirDevise("USD");
        f->state().form().setTauxText("8 600");
        f->state().form().remplirSolde();
        f->state().choisirMethode("Chèque");
        shoot(f.get(), "bon_commande_paiement_entree", size,
              {{"Paiement fournisseur", "Bon N° BC000042", "Fournisseur", "Sow Import", "Total de la commande", "Déjà payé",
                "Reste à payer", "Historique des paiements", Money::moneyFormat(200000, "GNF"), "Réf: VIR-77", "Acompte",
                AppTranslations::tr("paid_in") + ": " + Money::moneyFormat(2326, "USD"), "Nouveau paiement",
                AppTranslations::tr("payment_currency"), "Montant *", AppTranslations::tr("exchange_rate"), "Payer le solde",
                "Méthode de paiement *", "Référence (optionnel)", "Note (optionnel)", "Annuler", "Enregistrer le paiement"},
               {"paymentSummary", "paymentHistory", "newPaymentCard", "conversionLine"}});
        // The method was chosen through the state, so this shows that the combo box follows it.
        EXPECT_EQ(f->methodes()->currentText(), "Chèque");
    }
}

TEST_F(BonPaiementFormTest, Renders_AFullyPaidOrderWithFermerOnly) {
    // The entry's 200000 covers the whole total, so nothing is left to pay and the banner takes
    // the place of the entry.
    const BonCommande o = order(200000, {usdEntry()}, 200000);
    for (const QSize size : {renders::desktop, renders::phone}) {
        auto f = form(size, o);
        shoot(f.get(), "bon_commande_paiement_solde", size,
              {{"Paiement complet", "Ce bon de commande a été entièrement payé", "Fermer", "Historique des paiements"},
               {"fullyPaidBanner", "closeButton"}});
        // The section is still in the form, only hidden; removing it would make this lookup null.
        EXPECT_FALSE(f->findChild<QWidget*>("newPayment")->isVisible());
    }
}

TEST_F(BonPaiementFormTest, WithoutTheRight_TheSummaryAndHistoryOnly) {
    // Signs in with the right to view only, before the form is built.
    signInWith({"voirBonCommande"});
    // 300000 are still due here, so the hidden entry can only come from the missing right and not
    // from a settled order.
    const BonCommande o = order(500000, {usdEntry()}, 200000);
    for (const QSize size : {renders::desktop, renders::phone}) {
        auto f = form(size, o);
        shoot(f.get(), "bon_commande_paiement_lecture", size,
              {{"Reste à payer", "Historique des paiements", "Fermer"}, {"paymentSummary", "paymentHistory"}});
        EXPECT_FALSE(f->findChild<QWidget*>("newPayment")->isVisible());
        EXPECT_FALSE(f->findChild<QPushButton*>("sheetActionsConfirm")->isVisible());
    }
}

// In English the payment sheet says no French word, whether it takes a payment, shows a settled
// order or only reads.
TEST_F(BonPaiementFormTest, InEnglishNoFrenchWordIsLeft) {
    AppTranslations::setLocale(AppTranslations::englishLocale);
    struct Case {
        const char* name;
        qint64 total;
        const char* section;
    };
    // Both cases have 200000 paid: the first total leaves 300000 to enter, the second leaves
    // nothing. Each names the section that must appear in its state.
    for (const Case& c : {Case{"entry", 500000, "newPaymentCard"}, Case{"settled", 200000, "fullyPaidBanner"}}) {
        for (const QSize size : {renders::desktop, renders::phone}) {
            // order() writes the same document each time, so every pass replaces the order of the
            // one before.
            auto f = form(size, order(c.total, {usdEntry()}, 200000));
            settled(f.get());
            EXPECT_EQ(renders::findingsIn(f.get(), {.texts = {AppTranslations::tr("payment_history")},
                                                    .objectNames = {"paymentSummary", "paymentHistory", c.section},
                                                    .accepted = {{"Sow Import", "the fixture's own name"}, {"Acompte", "the fixture's own note"}},
                                                    .english = true}),
                      "")
                << c.name << " " << size.width();
        }
    }
    // The other tests here compare with French words written out, so English must not stay set
    // after this one.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}
