// The delivery people's section and sheet offscreen: the buttons of the right, the sheet's rule
// kept open, and the pictures at a desktop's and a phone's width in French and English.
#include "../boutique_livreurs_fixture.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/query_list_model.h"
#include "storefront/boutique_livreurs_section_state.h"
#include "storefront/ui/boutique_livreur_form_sheet.h"
#include "storefront/ui/boutique_livreurs_page.h"
#include "storefront/ui/boutique_livreurs_section.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "ui/bottom_sheet.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace {

// Satisfies the navigator the page asks for and ignores every request, so a test stays on the page
// it built.
struct QuietNavigator : Navigator {
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
};

// Adds the widgets' needs to the data fixture: a theme, a silent navigator and a toast centre.
// Pages belong to the test body, so they are destroyed before the navigator and toasts they were
// given.
class BoutiqueLivreursUiTest : public BoutiqueLivreursFixture {
protected:
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        // Overlays can be stacked, so they are closed one after the other until closeTop() reports
        // none left. Queued events then run while the fixture still exists, and the locale is put
        // back because the render tests change it.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Builds the page for a role and a shop with tracking on or off, shows it at the given size
    // and settles before returning, so callers can look up widgets at once. Put the people in the
    // database first if the list should hold them from the start.
    std::unique_ptr<BoutiqueLivreursPage> page(QSize size, bool tracking = true, const QString& role = RoleNames::administrateur) {
        auto p = std::make_unique<BoutiqueLivreursPage>(till(role), shop(tracking), toasts, nav);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        settle();
        return p;
    }
    // Matches the text exactly as shown, so the caller must use T() under the locale the widget
    // was built with. Hidden buttons are passed over, and nullptr means that no visible one has
    // this text.
    static QPushButton* buttonNamed(QWidget* root, const QString& text) {
        for (QPushButton* b : root->findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == text) return b;
        return nullptr;
    }
    QuietNavigator nav;
    // Shares the clock of the fixture's world, which exists by then because base class members are
    // built first.
    ToastCenter toasts{world.clock};
};

}  // namespace

TEST_F(BoutiqueLivreursUiTest, TheButtonsShowOnlyWithTheStorefrontsRight) {
    putLivreur("L1", "Sory", "620000011");
    auto owner = page(renders::desktop);
    EXPECT_NE(owner->section()->addButton(), nullptr);
    auto cashier = page(renders::desktop, true, RoleNames::caissier);
    // The right is checked three ways for the cashier: no button from the section, none found by
    // its text, and no menu on the row.
    EXPECT_EQ(cashier->section()->addButton(), nullptr);
    EXPECT_EQ(buttonNamed(cashier.get(), T("public_website_livreur_add")), nullptr);
    EXPECT_FALSE(cashier->section()->list()->model()->index(0, 0).data(QueryListModel::MenuRole).toBool());
}

TEST_F(BoutiqueLivreursUiTest, TrackingOffOffersTheWayToItsSettingAndFollowsItsChange) {
    putLivreur("L1", "Sory", "620000011");
    // Records the widget handed to the callback, which shows both how often it was called and with
    // which host.
    QList<QWidget*> opened;
    const auto open = [&opened](QWidget* host) { opened << host; };
    QWidget window;
    window.resize(renders::phone);
    // The window is the parent and deletes the section, hence the bare new.
    auto* section = new BoutiqueLivreursSection(till(), shop(false), toasts, open, &window);
    section->resize(renders::phone);
    window.show();
    settle();
    auto* button = window.findChild<QPushButton*>("livreursOpenTracking");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), T("public_website_delivery_open_tracking"));
    EXPECT_EQ(renders::findingsIn(&window, {.texts = {T("public_website_delivery_requires_tracking")}}), "");
    button->click();
    ASSERT_EQ(opened.size(), 1);
    // The host handed over is the window given to the section, not the section or the button that
    // was clicked.
    EXPECT_EQ(opened.front(), &window);

    // Another shop's save changes nothing; this shop's tracking turned on shows its people.
    Boutique other = shop(true);
    // Tracking is on in this copy, so the differing id is the only reason for the section to
    // ignore it and keep list() null.
    other.id = "B2";
    section->followShop(other);
    settle();
    EXPECT_EQ(section->list(), nullptr);
    section->followShop(shop(true));
    settle();
    ASSERT_TRUE(section->list());
    // The list widget exists as soon as tracking is on, but its row comes later from the query, so
    // the count is waited for.
    EXPECT_TRUE(waitUntil(world.clock, 2000, [&] { return section->list()->model()->rowCount() == 1; }, "the people"));
    // Checks visibility and not absence, so a button that still exists as a hidden child is
    // accepted.
    for (QPushButton* b : window.findChildren<QPushButton*>("livreursOpenTracking"))
        EXPECT_FALSE(b->isVisible()) << "the note and its button are gone";

    // Without the storefront's right the note stays alone.
    QWidget cashierWindow;
    new BoutiqueLivreursSection(till(RoleNames::caissier), shop(false), toasts, open, &cashierWindow);
    cashierWindow.show();
    settle();
    // findChild() also finds hidden widgets, so a null result means the button was not created at
    // all for this role, not merely hidden.
    EXPECT_FALSE(cashierWindow.findChild<QPushButton*>("livreursOpenTracking"));
}

TEST_F(BoutiqueLivreursUiTest, ARefusedSubmitKeepsTheSheetOpenWithItsValues) {
    auto p = page(renders::desktop);
    BottomSheet* sheet = BoutiqueLivreurFormSheet::show(till(), shop(), p.get(), toasts);
    settle();
    const QList<QLineEdit*> edits = sheet->findChildren<QLineEdit*>();
    // The two fields are reached by position below, the name at 0 and the phone at 1; a new field
    // in the sheet would break that.
    ASSERT_EQ(edits.size(), 2);
    // The name is what gets refused: further down the same phone, spaces included, is saved once
    // the name is "Sory".
    edits[0]->setText(" A");
    edits[1]->setText("620 00 00 11");
    settle();
    buttonNamed(sheet, T("save"))->click();
    settle();
    EXPECT_TRUE(sheet->isOpen()) << "refused by the submit rule";
    // The leading space is still there, so a refused save does not rewrite what was typed.
    EXPECT_EQ(edits[0]->text(), " A");
    // Nothing may reach the collection on a refusal. The count of 0 here also makes the later
    // count of 1 proof of the second save.
    EXPECT_EQ(await(world.db().collection("boutique_livreurs").get()).docs().size(), 0u);
    edits[0]->setText("Sory");
    settle();
    buttonNamed(sheet, T("save"))->click();
    // The write finishes after the click returns, so the collection is read again until the
    // document appears or the wait runs out.
    EXPECT_TRUE(waitUntil(world.clock, 2000, [&] { return await(world.db().collection("boutique_livreurs").get()).docs().size() == 1u; },
                          "the new person"));
}

TEST_F(BoutiqueLivreursUiTest, Renders) {
    // The three people differ in the last argument: left at its default, false, and no value. The
    // second also has a long name to try the narrow width.
    putLivreur("L1", "Sory Camara", "620000011");
    putLivreur("L2", "Alpha Oumar Diallo Barry de Kaloum", "620000012", false);
    putLivreur("L3", "Binta", "620000013", std::nullopt);
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // Set before the page is built, so its texts and the T() values expected below come from
        // the same language.
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, QSize(390, 844)}) {
            // Locale and width together keep the pictures of the four runs apart, for example a
            // name ending in _390 for the phone.
            const QString tag = locale + "_" + QString::number(size.width());
            // Settles, saves the picture, then checks the same widget against the expected
            // content. An empty result from findingsIn() means nothing to report, and a picture
            // that cannot be saved fails the test too.
            const auto shoot = [&](QWidget* w, const QString& name, const renders::Expect& expect) {
                settle();
                EXPECT_TRUE(w->grab().save(renders::renderDir("storefront") + "/" + name + "_" + tag + ".png"));
                EXPECT_EQ(renders::findingsIn(w, expect), "") << name.toStdString() << " " << tag.toStdString();
            };
            auto listed = page(size);
            // Waits for all three rows, since the count in the expected text is 3 and an earlier
            // picture could show a list still filling.
            ASSERT_TRUE(waitUntil(world.clock, 2000, [&] { return listed->section()->list()->model()->rowCount() == 3; }, "the list"));
            shoot(listed.get(), "livreurs_list",
                  {{T("public_website_livreurs_hint"), trParams("public_website_livreurs_count", {{"count", "3"}}),
                    T("public_website_livreur_add"), "Sory Camara", "Binta"},
                   {"livreursList", "livreurAdd"},
                   {}});

            BoutiqueLivreurFormSheet::show(till(), shop(), listed.get(), toasts);
            settle();
            // Saving the untouched form brings up both required messages, for the name and the
            // phone, which the picture is meant to show.
            buttonNamed(listed.get(), T("save"))->click();
            shoot(listed.get(), "livreurs_add_sheet_error",
                  {{T("public_website_livreur_add"), T("public_website_livreur_form_subtitle"),
                    T("public_website_livreurs_no_password_hint"), T("name_required"), T("phone_required"), T("save"), T("cancel")},
                   {"livreurFormSheet"},
                   {}});
            // The refused sheet is still open, so it has to be closed before the next one is shown
            // over the same page.
            while (ModalOverlay::closeTop(QVariant(), listed.get())) {}
            // Passing a person as the last argument opens the sheet for editing, here with the
            // first row of the list.
            BoutiqueLivreurFormSheet::show(till(), shop(), listed.get(), toasts, listed->section()->state().livreurAt(0));
            shoot(listed.get(), "livreurs_edit_sheet", {{T("edit"), T("name"), T("public_website_livreur_phone_hint")}, {"livreurFormSheet"}, {}});
            while (ModalOverlay::closeTop(QVariant(), listed.get())) {}
            // The page is destroyed before the one with tracking off is built, so two pages are
            // never shown together.
            listed.reset();

            // With tracking off the note stands in place of the list, so there are no rows to wait
            // for.
            auto off = page(size, false);
            shoot(off.get(), "livreurs_tracking_off", {{T("public_website_delivery_requires_tracking")}, {"livreursTrackingOff"}, {}});
        }
    }
}

TEST_F(BoutiqueLivreursUiTest, RendersEmpty) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, QSize(390, 844)}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = page(size);
            // Waits on the view and not on a row count, because a list that has not loaded yet
            // would have no rows either.
            ASSERT_TRUE(waitUntil(world.clock, 2000, [&] {
                return p->section()->state().view() == BoutiqueLivreursSectionState::View::empty;
            }, "the empty list"));
            settle();
            EXPECT_TRUE(p->grab().save(renders::renderDir("storefront") + "/livreurs_empty_" + tag + ".png"));
            // The empty view has its own add button, livreurAddEmpty, distinct from the livreurAdd
            // expected beside a filled list.
            EXPECT_EQ(renders::findingsIn(p.get(), {{T("public_website_livreurs_empty"), T("public_website_livreurs_empty_title"),
                                                     T("public_website_livreurs_empty_body")},
                                                    {"livreursEmpty", "livreurAddEmpty"},
                                                    {}}),
                      "")
                << tag.toStdString();
        }
    }
}
