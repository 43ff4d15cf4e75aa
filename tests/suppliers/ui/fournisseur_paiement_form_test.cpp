// The supplier payment form as a person sees it at desktop and phone widths: the entry with a
// foreign currency, and the fully-paid state of a supplier owing nothing.
#include "../fake_internet_probe.h"
#include "../suppliers_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "suppliers/fournisseur_paiement_state.h"
#include "suppliers/ui/fournisseur_paiement_form.h"
#include "suppliers/ui/paiement_saisie_fields.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "support/ui_theme_once.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace docdb;

namespace {

// Opens the supplier payment form over a seeded database and checks what it shows, what typing
// does to its state and what it answers once saved. The supplier's debt comes from the deliveries
// a test writes first, and form() returns only when that balance has loaded. Tests then act on the
// state or on the edit fields, and shoot() waits for the layout before it grabs and judges the
// widget.
class FournisseurPaiementFormTest : public SuppliersFixture {
protected:
    FakeInternetProbe probe;
    ToastCenter toasts{world.clock};

    // The theme must be in place before any form is built, and no form is built before the test
    // body runs.
    FournisseurPaiementFormTest() { testui::installTheme(); }

    // A delivery with no payment: its total equals what remains, so the whole amount given is
    // owed. It has no article lines, which the balance does not need.
    void livraison(const QString& id, qint64 restant) {
        set("livraisons_fournisseur/" + id,
            Map{{"numero", "LF-" + id}, {"date", Value(QDateTime(QDate(2024, 3, 10), QTime(9, 0)))}, {"date_only", 20240310},
                {"lignes", Array()}, {"fournisseur", sow()}, {"boutique", shopCopy()}, {"utilisateur", Map{{"id", "u1"}}},
                {"total", restant}, {"paiements", Array()}, {"montant_paye", 0}, {"montant_restant", restant}, {"recus", Array()},
                {"stock_applied", false}, {"supprime", false}});
    }
    // Widths under 600 get the phone form. The two callbacks do nothing, so closing or finishing
    // has no effect outside the form.
    std::unique_ptr<FournisseurPaiementForm> form(QSize size, FournisseurPaiementScreen::Args args) {
        auto f = std::make_unique<FournisseurPaiementForm>(supplierSources(), probe, toasts, args, size.width() < 600, [] {}, [] {});
        f->resize(size);
        f->show();
        // Until the balance is there the form cannot tell a supplier who owes from one who is
        // fully paid.
        waitOrFail([&] { return f->state().soldeLoaded(); }, "the supplier's balance");
        QApplication::processEvents();
        return f;
    }
    // Arguments without a document, so the payment concerns the supplier's whole balance rather
    // than one delivery.
    static FournisseurPaiementScreen::Args supplierWide() {
        Fournisseur f;
        f.id = "f1";
        f.nom = "Sow Import";
        return {shop(), f};
    }
    // The fields' boxes take their height once the posted layout requests are handled.
    static void settled(QWidget* w) {
        waitOrFail(
            [w] {
                auto* fields = w->findChild<QWidget*>("paiementSaisie");
                // A missing or hidden field block counts as settled, because the fully paid state
                // hides it and would otherwise wait for a height that never comes.
                return !fields || !fields->isVisible() || fields->height() >= fields->sizeHint().height();
            },
            "the form's layout");
    }
    // In English, no French word but the fixture's own names.
    void shoot(QWidget* w, const QString& name, QSize size, const renders::Expect& expect) {
        settled(w);
        const QString tag = QString::number(size.width()) + "_" + AppTranslations::locale();
        EXPECT_TRUE(w->grab().save(renders::renderDir("suppliers") + "/" + name + "_" + tag + ".png"));
        renders::Expect judged = expect;
        judged.english = true;
        // These names stay in French in every language, so they are exempt from the English check.
        for (const char* own : {"Sow Import", "Riz parfumé 25 kg"}) judged.accepted << renders::Accepted{QString::fromUtf8(own), "the fixture's own names"};
        EXPECT_EQ(renders::findingsIn(w, judged), "") << name.toStdString() << " " << tag.toStdString();
    }
};

}  // namespace

TEST_F(FournisseurPaiementFormTest, Renders_TheEntryInAForeignCurrency) {
    // One delivery serves all four rounds, since none of them saves a payment.
    livraison("l1", 1000000);
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale})
    for (const QSize size : {renders::desktop, renders::phone}) {
        AppTranslations::setLocale(locale);
        auto f = form(size, supplierWide());
        // Currency and rate come before the full balance is filled in, because the amount is
        // worked out from them: 1000000 / 8600 = 116.279, entered as 116.28.
        f->state().form().choisirDevise("USD");
        f->state().form().setTauxText("8 600");
        f->state().form().remplirSolde();
        // Paying by cheque makes the reference field ask for a cheque number, which is the label
        // expected below.
        f->state().choisirMethode("Chèque");
        f->state().form().setReference("CHQ-0042");
        shoot(f.get(), "fournisseur_paiement_entree", size,
              {{AppTranslations::tr("supplier_payment"), "Sow Import", AppTranslations::tr("supplier_amount_owed"),
                AppTranslations::tr("total_paid_supplier"), AppTranslations::tr("payment_currency"),
                AppTranslations::tr("exchange_rate"), "1 USD = ? GNF", f->state().form().conversionLine(),
                AppTranslations::tr("pay_full_balance"), AppTranslations::tr("check_number_optional"),
                AppTranslations::tr("note_optional"), AppTranslations::tr("save_payment"), AppTranslations::tr("cancel")},
               {"methodTiles", "paymentSummary", "conversionLine"}});
        if (size == renders::phone) {
            ASSERT_TRUE(f->fields()->montantBox());
            EXPECT_FALSE(f->fields()->montantEdit()) << "a phone takes the amount from the keypad";
        } else {
            // Only the desktop form has a text field to read; on the phone montantEdit() is null.
            EXPECT_EQ(f->fields()->montantEdit()->text(), "116.28");
        }
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(FournisseurPaiementFormTest, Renders_ASupplierOwingNothingAsFullyPaid) {
    // No delivery is written in this test, so the balance loads as zero.
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale})
    for (const QSize size : {renders::desktop, renders::phone}) {
        AppTranslations::setLocale(locale);
        auto f = form(size, supplierWide());
        shoot(f.get(), "fournisseur_paiement_solde", size,
              {{AppTranslations::tr("supplier_fully_paid"), AppTranslations::tr("close"), AppTranslations::tr("total_paid_supplier")},
               {"fullyPaidBanner", "closeButton"}});
        EXPECT_FALSE(f->fields()->isVisible());
        auto* confirm = f->findChild<QPushButton*>("sheetActionsConfirm");
        ASSERT_TRUE(confirm);
        // The button still exists in this state and is only hidden, hence a check on visibility
        // and not on absence.
        EXPECT_FALSE(confirm->isVisible()) << "close is the only action";
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(FournisseurPaiementFormTest, TypingUpdatesTheStateAndTheConversionLine) {
    livraison("l1", 250000);
    FournisseurPaiementScreen::Args args = supplierWide();
    args.documentId = "l1";
    args.documentType = "livraison";
    args.documentNumero = "LF-l1";
    // The payment is tied to delivery l1 and capped at the 250000 it still owes.
    args.montantMax = 250000;
    auto f = form(renders::desktop, args);
    f->state().form().choisirDevise("USD");
    QLineEdit* rate = f->fields()->tauxEdit();
    rate->setText("8 600");
    // setText() does not send textEdited, which Qt keeps for a person's typing, so the signal is
    // sent by hand to reach the state.
    emit rate->textEdited(rate->text());
    QLineEdit* amount = f->fields()->montantEdit();
    amount->setText("12,5");
    emit amount->textEdited(amount->text());
    // The space in "8 600" and the comma in "12,5" are both understood: 12.5 x 8600 = 107500 in
    // the shop's currency.
    EXPECT_EQ(f->state().form().montantBoutique(), 107500);
    EXPECT_TRUE(f->fields()->conversion()->text().contains("  ≈  "));
    EXPECT_EQ(amount->text(), "12,5") << "the typed text stays as typed";
}

// Goes through the registered factory as a caller would, and follows the save to the answer, the
// return to the previous screen and the stored payment.
TEST_F(FournisseurPaiementFormTest, RegisteredScreen_AnswersTheCallerOnceSaved) {
    livraison("l1", 250000);
    registerFournisseurPaiementScreen(supplierSources(), probe, toasts);
    ASSERT_TRUE(ScreenPages<FournisseurPaiementScreen>::factory());
    struct BackNav : Navigator {
        int backs = 0;
        void push(const QString&, const Map&) override {}
        void replaceAll(const QString&, const Map&) override {}
        void back() override { ++backs; }
    } nav;
    // Declared before the page, as is the navigator, so that both outlive the page that refers to
    // them.
    std::optional<bool> answered;
    FournisseurPaiementScreen::Args args = supplierWide();
    args.documentId = "l1";
    args.documentType = "livraison";
    args.montantMax = 250000;
    std::unique_ptr<QWidget> page(ScreenPages<FournisseurPaiementScreen>::factory()(args, nav, [&](bool r) { answered = r; }));
    auto* f = qobject_cast<FournisseurPaiementForm*>(page.get());
    ASSERT_TRUE(f);
    f->state().choisirMethode("Cash");
    // No amount is typed in this test: the form must already hold one from its opening.
    f->save();
    waitOrFail([&] { return answered.has_value(); }, "the screen's answer");
    EXPECT_EQ(nav.backs, 1);
    // The payment is looked for in the stored delivery apart from the answer, giving the write
    // time to be seen there.
    pumpUntil([&] { return field("livraisons_fournisseur/l1", "paiements").toArray().size() == 1; });
}
