// The direct-delivery form as a person sees it at desktop and phone widths, in the shop's
// currency and in a foreign one with articles and files, and its registered screen.
#include "../fake_internet_probe.h"
#include "../suppliers_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/navigator.h"
#include "suppliers/livraison_fournisseur_form_state.h"
#include "suppliers/ui/livraison_fournisseur_form.h"
#include "suppliers/ui/livraison_fournisseur_form_page.h"
#include "suppliers/ui/reception_destination_picker.h"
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

// Opens the direct-delivery page, as a dialog or as a sheet according to the width, and checks its
// layout, its currency arithmetic and its registered screen. Helpers supply the supplier, the
// articles and file callbacks that do nothing, so no file chooser opens. Tests set values through
// the form's state, or through the edit fields when the path from typing to the state is what
// matters, then compare the totals. The last test saves for real and reads the new delivery back
// from the database.
class LivraisonFormUi : public SuppliersFixture {
protected:
    FakeInternetProbe probe;
    ToastCenter toasts{world.clock};

    LivraisonFormUi() { testui::installTheme(); }

    static LivraisonFournisseurFormScreen::Args args() {
        Fournisseur f;
        f.id = "f1";
        f.nom = "Sow Import";
        return {shop(), f};
    }
    static LivraisonFournisseurFormState::Recus recus() {
        LivraisonFournisseurFormState::Recus r;
        r.pick = []() -> QCoro::Task<std::vector<PickedFile>> { co_return std::vector<PickedFile>{}; };
        r.view = [](const PickedFile&) {};
        return r;
    }
    // As with the payment form, widths under 600 get the phone version. The caller owns the page.
    std::unique_ptr<LivraisonFournisseurFormPage> page(QSize size) {
        struct NoNav : Navigator {
            void push(const QString&, const Map&) override {}
            void replaceAll(const QString&, const Map&) override {}
            void back() override {}
        };
        // Static because the page is given a reference to it and lives on after this function
        // returns.
        static NoNav nav;
        auto p = std::make_unique<LivraisonFournisseurFormPage>(supplierSources(), probe, toasts, args(), recus(), size.width() < 600, nav,
                                                                [](QString) {});
        p->resize(size);
        p->show();
        QApplication::processEvents();
        return p;
    }
    // An article with just the fields these tests use; its purchase price is in the shop's
    // currency.
    static Produit produit(const QString& id, const QString& nom, qint64 prixAchat) {
        Produit p;
        p.id = id;
        p.nom = nom;
        p.prixAchat = prixAchat;
        return p;
    }
    // The boxes take their height once the posted layout requests are handled.
    static void settled(QWidget* w) {
        waitOrFail(
            [w] {
                auto* body = w->findChild<QWidget*>("deliveryBody");
                // A body without width has not been laid out yet, and its height for that width
                // would mean nothing.
                if (!body || body->width() <= 0) return false;
                // Where the content wraps, the height needed depends on the width actually given,
                // so the size hint alone could end the wait too soon or hold it up.
                const int wanted = body->hasHeightForWidth() ? body->heightForWidth(body->width()) : body->sizeHint().height();
                return body->height() >= wanted;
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
        // The supplier, article and file names are the same in every language and must not count
        // as French left in the English form.
        for (const char* own : {"Sow Import", "Riz parfumé 25 kg", "facture_sow.pdf"}) judged.accepted << renders::Accepted{QString::fromUtf8(own), "the fixture's own names"};
        EXPECT_EQ(renders::findingsIn(w, judged), "") << name.toStdString() << " " << tag.toStdString();
    }
};

}  // namespace

TEST_F(LivraisonFormUi, Renders_AnEmptyDeliveryInTheShopsCurrency) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale})
    for (const QSize size : {renders::desktop, renders::phone}) {
        AppTranslations::setLocale(locale);
        auto p = page(size);
        LivraisonFournisseurForm* f = p->form();
        shoot(p.get(), "livraison_fournisseur_vide", size,
              {{AppTranslations::tr("new_supplier_delivery"), "Sow Import", AppTranslations::tr("delivery_currency"),
                AppTranslations::tr("global_amount"), AppTranslations::tr("supplier_documents"), AppTranslations::tr("supplier_documents_hint"),
                AppTranslations::tr("no_files_selected"), AppTranslations::tr("note_optional"), AppTranslations::tr("optional_articles_detail"),
                AppTranslations::tr("total"), AppTranslations::tr("cancel"), AppTranslations::tr("save")},
               {"documentsCard", "totalBox", "articlesHeader"}});
        // The rate block is found and then seen to be hidden: it belongs to the form in any
        // currency, and a missing widget would break this line.
        EXPECT_FALSE(f->findChild<QWidget*>("rateBlock")->isVisible()) << "no rate in the shop's own currency";
        EXPECT_FALSE(f->destination()->isVisible()) << "no destination without products";
        // Wide windows centre a panel of limited width. Narrow ones give it the full width, with
        // its bottom edge (y plus height) on the bottom of the window.
        if (size == renders::desktop) {
            EXPECT_LE(p->panel()->width(), LivraisonFournisseurFormPage::dialogMaxWidth);
            EXPECT_GT(p->panel()->y(), 0) << "a dialog in the middle";
        } else {
            EXPECT_EQ(p->panel()->width(), size.width());
            EXPECT_EQ(p->panel()->y() + p->panel()->height(), size.height()) << "a sheet from the bottom";
            EXPECT_TRUE(f->montantBox()) << "a phone takes the amount from the keypad";
            EXPECT_FALSE(f->montantEdit());
        }
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(LivraisonFormUi, Renders_AForeignDeliveryWithArticlesAndFiles) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale})
    for (const QSize size : {renders::desktop, renders::phone}) {
        AppTranslations::setLocale(locale);
        auto p = page(size);
        LivraisonFournisseurFormState& st = p->form()->state();
        // The currency and the rate are in place before the article is added, so its price of
        // 225000 can be turned into dollars: 225000 / 9000 = 25.00.
        st.choisirDevise("USD");
        st.setTauxText("9000");
        st.articles().addProduit(produit("p1", "Riz parfumé 25 kg", 225000));
        st.articles().setQuantiteText("p1", "2");
        // No file is written at this path; the test only needs the name in the list, with its view
        // and remove buttons.
        st.recus().ajouterFichiers({PickedFile{"/tmp/facture_sow.pdf", "facture_sow.pdf", 100}});
        shoot(p.get(), "livraison_fournisseur_devise", size,
              {{AppTranslations::tr("exchange_rate"), "1 USD = ? GNF", st.conversionLine(), "facture_sow.pdf", "Riz parfumé 25 kg",
                AppTranslations::tr("quantity"), AppTranslations::tr("unit_price"), st.totalText(), st.totalBoutiqueText()},
               {"rateBlock", "conversionLine", "destinationPicker", "articleCard", "articlesBadge", "viewFile", "removeFile"}});
        // Two articles at 25.00 make 50.00. No amount is typed, so the amount follows the
        // articles.
        EXPECT_EQ(st.montantText(), "50.00") << "the purchase price in dollars, at the rate";
        // Read on the desktop only, because the phone form has no text field for the amount.
        if (size == renders::desktop) EXPECT_EQ(p->form()->montantEdit()->text(), "50.00");
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(LivraisonFormUi, TypedFieldsReachTheStateAndTheTotalFollows) {
    auto p = page(renders::desktop);
    LivraisonFournisseurForm* f = p->form();
    f->state().choisirDevise("USD");
    QLineEdit* rate = f->tauxEdit();
    rate->setText("9 000");
    // Setting the text from code does not count as an edit in Qt, so textEdited is sent by hand,
    // here and for the amount.
    emit rate->textEdited(rate->text());
    QLineEdit* amount = f->montantEdit();
    amount->setText("100");
    emit amount->textEdited(amount->text());
    // 100 dollars at 9000 make 900000 in the shop's currency; the space in the typed rate is
    // ignored.
    EXPECT_EQ(f->state().montantFinal(), 900000);
    // The label must show that same converted total, in the format used for money elsewhere.
    EXPECT_EQ(f->findChild<QLabel*>("totalShopAmount")->text(), "≈ " + Money::moneyFormat(900000, "GNF"));
    EXPECT_EQ(rate->text(), "9 000") << "the typed text stays as typed";
}

TEST_F(LivraisonFormUi, RegisteredScreen_AnswersTheNewDeliveryOnlyToThoseWhoMayChangeSuppliers) {
    // Registration makes the factory available to callers; the file callbacks are given here once
    // and not at each opening.
    registerLivraisonFournisseurFormScreen(supplierSources(), probe, toasts, recus());
    ASSERT_TRUE(ScreenPages<LivraisonFournisseurFormScreen>::factory());
    struct BackNav : Navigator {
        int backs = 0;
        void push(const QString&, const Map&) override {}
        void replaceAll(const QString&, const Map&) override {}
        void back() override { ++backs; }
    } nav;
    // The answer is the new delivery's id, empty until the save succeeds, and it serves below to
    // find the document.
    std::optional<QString> answered;
    std::unique_ptr<QWidget> w(ScreenPages<LivraisonFournisseurFormScreen>::factory()(args(), nav, [&](QString id) { answered = id; }));
    auto* p = qobject_cast<LivraisonFournisseurFormPage*>(w.get());
    ASSERT_TRUE(p);
    // An amount alone is enough to save: no article, file or currency is chosen.
    p->form()->state().setMontantText("15000");
    p->form()->save();
    waitOrFail([&] { return answered.has_value(); }, "the screen's answer");
    EXPECT_EQ(nav.backs, 1);
    EXPECT_TRUE(get("livraisons_fournisseur/" + *answered).exists());

    // Signs in again with the right to view suppliers only. The factory looks at the rights when
    // it is called, so the same registration now returns no widget, and a caller has to be ready
    // for null.
    signInWith({"voirFournisseur"});
    EXPECT_EQ(ScreenPages<LivraisonFournisseurFormScreen>::factory()(args(), nav, [](QString) {}), nullptr);
}
