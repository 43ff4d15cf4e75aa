// A supplier's detail screen as a person sees it at desktop and phone widths: its five tabs,
// an open delivery card with its actions, and the actions kept from a user who may not change
// suppliers.
#include "../suppliers_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "suppliers/fournisseur_paiement_screen.h"
#include "suppliers/ui/fournisseur_detail_page.h"
#include "suppliers/ui/fournisseur_detail_rows.h"
#include "suppliers/ui/fournisseur_detail_tabs.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "support/ui_theme_once.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>

using namespace docdb;

namespace {

// Gives the text in the locale of the moment, so expected texts have to be built after the locale
// is set.
QString tr(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }
QDateTime at(int day) { return QDateTime(QDate(2024, 3, day), QTime(9, 0)); }

// Stores one delivery, one received order and one trace for the supplier, opens the real page on
// them, and judges it by what was painted as well as by its widgets.
class FournisseurDetailPageTest : public SuppliersFixture {
protected:
    // Stands in for the application's navigation. It keeps the arguments of each payment screen
    // asked for and finishes at once, without opening anything; a screen of another kind gives no
    // such arguments and is passed over.
    struct RecordingNavigator : Navigator {
        std::vector<FournisseurPaiementScreen::Args> payments;
        void push(const QString&, const docdb::Map&) override {}
        void replaceAll(const QString&, const docdb::Map&) override {}
        void back() override {}
        QCoro::Task<void> present(ScreenOpening opening) override {
            if (const auto* a = opening.argsOf<FournisseurPaiementScreen>()) payments.push_back(*a);
            co_return;
        }
    };
    RecordingNavigator nav;
    ToastCenter toasts{world.clock};

    void SetUp() override {
        testui::installTheme();
        // A delivery still owing: 4 × 2500 = 10000, of which 4000 is paid, leaves 6000. It also
        // carries a note and a receipt, so its open card has everything to show.
        Map l1{{"numero", "LF000001"}, {"date", Value(at(12))}, {"date_only", 20240312}, {"lignes", Array{ligne("p1", 4, 2500)}},
               {"fournisseur", sow()}, {"boutique", shopCopy()}, {"utilisateur", Map{{"id", "u1"}, {"nom", "Awa"}}},
               {"note", "Livré au dépôt"}, {"total", 10000},
               {"paiements", Array{Value(Map{{"id", "p1"}, {"montant", 4000}, {"methode", "Espèces"}, {"date", Value(at(13))}, {"supprime", false}})}},
               {"montant_paye", 4000}, {"montant_restant", 6000},
               {"recus", Array{Value(Map{{"id", "r1"}, {"nom", "facture.pdf"}, {"url", "https://files/facture.pdf"}, {"date", Value(at(12))}})}},
               {"stock_applied", false}, {"supprime", false}};
        set("livraisons_fournisseur/l1", l1);
        set("bons_commande/b1",
            Map{{"numero", "BC000007"}, {"date", Value(at(8))}, {"date_reception", Value(at(10))}, {"date_only", 20240308}, {"statut", "recu"},
                {"lignes", Array{ligne("p2", 2, 1500)}}, {"fournisseur", sow()}, {"boutique", shopCopy()}, {"utilisateur", Map{{"id", "u1"}}},
                {"note", Value()}, {"total", 3000},
                {"paiements", Array{Value(Map{{"id", "p9"}, {"montant", 3000}, {"methode", "Virement"}, {"date", Value(at(11))}})}},
                {"montant_paye", 3000}, {"montant_restant", 0}});
        set("traces_fournisseur/t1", Map{{"action", "suppression_paiement"}, {"boutique", shopCopy()}, {"fournisseur", sow()},
                                         {"document_type", "livraison"}, {"document_id", "l1"}, {"document_numero", "LF000001"},
                                         {"date", Value(at(14))}, {"utilisateur", Map{{"id", "u1"}, {"nom", "Awa"}}}});
    }
    // Closes overlays until none is left, so that one test's dialog does not stay over the next
    // test's page.
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
    }

    // sow() leaves the phone null; it is set here because the desktop summary is expected to show
    // it.
    static FournisseurDetailArgs args() {
        Fournisseur f = Fournisseur::fromJson("f1", sow());
        f.telephone = "+224 620 00 00 00";
        f.email = "";
        return {shop(), f};
    }
    std::unique_ptr<FournisseurDetailPage> page(QSize size) {
        FournisseurDetailPorts ports;
        // Both ports answer at once with nothing chosen, so no form or file dialog can hold up a
        // test.
        ports.livraisonForm = [](QWidget*, Boutique, Fournisseur) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        ports.envoyerRecus = [](QWidget*, QString, QString, std::function<void()>) -> QCoro::Task<std::vector<RecuFichier>> { co_return {}; };
        auto p = std::make_unique<FournisseurDetailPage>(supplierSources(), toasts, ports, args(), nav);
        p->resize(size);
        p->show();
        // The balance and all four lists must be in before the page is used; a picture taken
        // earlier would show tabs still loading.
        waitOrFail(
            [&] {
                const FournisseurDetailState& s = p->state();
                return s.solde() && s.livraisonsStatus().loaded && s.recusStatus().loaded && s.paiementsStatus().loaded && s.tracesStatus().loaded;
            },
            "the supplier's lists");
        // Opens the delivery's card, since its rows, note, receipt and actions are among the texts
        // looked for. It comes after the wait so that the card is there to open.
        p->state().toggleExpanded("l1");
        QApplication::processEvents();
        return p;
    }
    // Brings a tab to the front, saves its picture and checks the texts and objects expected on
    // it. The caller must already have set the locale, which goes into the file name and into the
    // expected texts.
    void shoot(FournisseurDetailPage* p, int tab, const QString& name, QSize size, const renders::Expect& expect) {
        p->tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        p->grab();  // the painted rows list what they drew
        // Width and language are part of the name, so the pictures of one tab do not overwrite
        // each other.
        const QString tag = QString::number(size.width()) + "_" + AppTranslations::locale();
        EXPECT_TRUE(p->grab().save(renders::renderDir("suppliers") + "/fournisseur_detail_" + name + "_" + tag + ".png"));
        // In English, no French word but the fixture's own.
        renders::Expect judged = expect;
        judged.english = true;
        // The fixture's data stays French in both languages, so these words are let through by
        // name; other French text would count as a finding.
        for (const char* own : {"Sow Import", "Livré au dépôt", "Produit p1", "facture.pdf"}) judged.accepted << renders::Accepted{QString::fromUtf8(own), "the fixture's own words"};
        // Findings come back as text, empty when there are none, so a failure says what is wrong
        // with which picture.
        EXPECT_EQ(renders::findingsIn(p, judged), "") << name.toStdString() << " " << tag.toStdString();
    }
};

}  // namespace

// Two languages, two widths and five tabs make twenty pictures. The page is built anew for each
// language and width.
TEST_F(FournisseurDetailPageTest, Renders_TheFiveTabs) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale})
    for (const QSize size : {renders::desktop, renders::phone}) {
        // Set before the page is built and before the tr() calls below, so that the page and the
        // expected texts speak the same language.
        AppTranslations::setLocale(locale);
        auto p = page(size);
        const bool desktop = size == renders::desktop;
        EXPECT_EQ(p->compact(), !desktop);
        // The part common to both widths; the hint belongs to the desktop and the figures to the
        // phone. The branches below add what only one of the two layouts shows.
        renders::Expect summary{{tr("summary"), tr("deliveries"), tr("receipts"), tr("supplier_traces"), tr("supplier_amount_owed")},
                                {desktop ? "summaryHint" : "summaryFigures", "soldeCard", "soldePay"}};
        if (desktop) {
            summary.texts << "Sow Import" << "+224 620 00 00 00" << tr("new_supplier_delivery") << tr("total_purchases");
            summary.objectNames << "headerCard" << "contactEmail" << "statsCard" << "quickActions" << "barPayment";
        } else {
            summary.texts << tr("total_paid_supplier") << tr("phone");
            summary.objectNames << "actionsButton";
        }
        shoot(p.get(), 0, "summary", size, summary);
        // Deliveries and received orders share this tab, the order marked (BC). One is partly paid
        // and the other paid in full, so both states are looked for, together with the contents of
        // the open card.
        shoot(p.get(), 1, "deliveries", size,
              {{"LF000001", "BC000007 (BC)", tr("purchase_order_partly_paid"), tr("purchase_order_paid"), "Livré au dépôt", tr("add_receipt"),
                tr("delete_button"), tr("pay"), "facture.pdf", "Produit p1"}});
        // The payments of both documents are gathered here: the cash on the delivery and the
        // transfer on the order.
        shoot(p.get(), 2, "payments", size, {{"LF000001", "BC000007", tr("po_method_cash"), tr("po_method_transfer")}});
        shoot(p.get(), 3, "receipts", size, {{"facture.pdf", "LF000001 — "}});
        shoot(p.get(), 4, "traces", size, {{tr("trace_delete_payment"), "LF000001 • ", tr("deleted_by") + ": Awa"}});
    }
    // The locale is shared by the whole program, and the read-only test below looks for a French
    // text.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(FournisseurDetailPageTest, PayOnAnOwingCardOpensThePaymentFormForThatDocument) {
    auto p = page(renders::desktop);
    p->tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    QListView* list = p->tabs()->list(1);
    // The rows are addressed by position below, so the test stops here if there are not two: the
    // delivery of 12 March first, then the older order.
    ASSERT_EQ(list->model()->rowCount(), 2);
    // The card's buttons are painted and are not widgets, so the test asks where "pay" was drawn
    // and taps the middle of it. An empty rectangle means that the action is not offered.
    const QRect pay = p->tabs()->actionRect(1, 0, "pay");
    ASSERT_FALSE(pay.isEmpty());
    EXPECT_TRUE(p->tabs()->actionRect(1, 1, "pay").isEmpty());  // the paid order offers none
    p->tabs()->tap(1, pay.center());
    // Stops the test before nav.payments[0] is read if no payment screen was asked for.
    ASSERT_EQ(nav.payments.size(), 1u);
    EXPECT_EQ(nav.payments[0].documentId, std::optional<QString>("l1"));
    EXPECT_EQ(nav.payments[0].documentType, std::optional<QString>("livraison"));
    EXPECT_EQ(nav.payments[0].documentNumero, std::optional<QString>("LF000001"));
    // The form may take no more than what is left to pay: 10000 - 4000 = 6000.
    EXPECT_EQ(nav.payments[0].montantMax, std::optional<qint64>(6000));
}

TEST_F(FournisseurDetailPageTest, WithoutTheRightToChangeSuppliersNoActionIsOffered) {
    // The rights are reduced before any page is built, leaving the user able to see suppliers but
    // not to change them.
    signInWith({"voirFournisseur"});
    for (const QSize size : {renders::desktop, renders::phone}) {
        auto p = page(size);
        for (const char* name : {"barNewDelivery", "barPayment", "actionsButton", "quickActions", "soldePay"}) {
            auto* w = p->findChild<QWidget*>(name);
            // A button that was not built and one that is hidden are both accepted, since the two
            // widths do not have the same widgets.
            EXPECT_TRUE(!w || !w->isVisible()) << name << " " << size.width();
        }
        // The card itself must still be there with its status. This also paints the list, which
        // fills the texts read next; without it the three absences below would prove nothing.
        shoot(p.get(), 1, "deliveries_readonly", size, {{"LF000001", "Partiellement payé"}});
        const QStringList drawn = p->tabs()->list(1)->property("paintedTexts").toStringList();
        EXPECT_FALSE(drawn.contains(tr("pay")));
        EXPECT_FALSE(drawn.contains(tr("add_receipt")));
        EXPECT_FALSE(drawn.contains(tr("delete_button")));
    }
}
