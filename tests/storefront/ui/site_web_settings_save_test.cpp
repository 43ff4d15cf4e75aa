// The shop's storefront settings page offscreen, driven through its widgets: what each section
// shows is what the save stores and what the page shows again once the store is reopened; the
// theme cards take a click at every width.
#include "../site_web_settings_fixture.h"

#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "storefront/site_web_legal_rich_field_state.h"
#include "storefront/storefront_theme_picker_state.h"
#include "storefront/ui/site_web_legal_rich_field.h"
#include "storefront/ui/site_web_settings_page.h"
#include "storefront/ui/site_web_settings_shell.h"
#include "storefront/ui/storefront_theme_card_delegate.h"
#include "storefront/ui/storefront_theme_picker.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/field_box.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using Sid = SiteWebSettingsSectionId;

namespace {

// Gives back an empty list at once, as when a person closes the file dialog without choosing.
struct SaveTestNoPicker : FilePicker {
    QCoro::Task<std::vector<PickedFile>> pick(FilePick) override { co_return std::vector<PickedFile>{}; }
};

// Each test stores a shop, opens the page over it, acts on the widgets and reads the store again.
// The picker and the toasts are members so that they outlive each page opened in a test.
class SiteWebSettingsSaveTest : public SiteWebSettingsFixture {
protected:
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        // Runs until closeTop() finds no overlay left, so that a dialog from one test is not still
        // on top in the next.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
    }
    CashDevice till() {
        const Utilisateur user = userOf(RoleNames::administrateur);
        // The function holds its own copy of the user, since it is called after the local one is
        // gone.
        return CashDevice{world.db(), nullptr, [user] { return std::optional<Utilisateur>(user); }, world.clock, world.guard()};
    }
    // The page over the shop as stored now, as the configuration opens it.
    std::unique_ptr<SiteWebSettingsPage> open(QSize size, Sid section = Sid::publication) {
        // The shop is read from the store at each call, so a page opened after a save shows what
        // was really written, not what an earlier page had in memory.
        const Boutique shop = Boutique::fromJson("B1", shopDoc());
        auto page = std::make_unique<SiteWebSettingsPage>(
            SiteWebSettingsPage::Sources{service, files, QStringLiteral("vitrine.test"), picker, toasts, till(), world.settings()}, shop,
            [] {}, section);
        page->resize(size);
        page->show();
        QCoreApplication::processEvents();
        // An EXPECT, because a gtest ASSERT can only be used in a function that returns void. The
        // wait covers both steps: the shell must exist and the loading must be over.
        EXPECT_TRUE(waitUntil([&] { return page->shell() != nullptr && !page->state().loading(); }, "the page built"));
        QCoreApplication::processEvents();
        return page;
    }
    // Saves through either of the two buttons, the one in the top bar or the one at the bottom,
    // and returns once the page's state says the save is over. A failed ASSERT leaves this helper
    // but not the test that called it.
    void save(SiteWebSettingsPage& page, bool bottom) {
        QPushButton* b = bottom ? page.shell()->bottomSaveButton() : page.shell()->barSaveButton();
        b->click();
        ASSERT_TRUE(waitUntil([&] { return !page.state().saving(); }, "the save ended"));
        QCoreApplication::processEvents();
    }

    SaveTestNoPicker picker;
    ToastCenter toasts{world.clock};
};

// A field's new value entered as a person would, through the widget the section shows.
void enterThroughWidget(QWidget* page, const QString& name, const QString& text) {
    // The widget types are tried in turn and the first one with this object name takes the text,
    // so a case needs to name a field but not its kind.
    if (auto* line = page->findChild<QLineEdit*>(name)) return line->setText(text);
    if (auto* plain = page->findChild<QPlainTextEdit*>(name)) return plain->setPlainText(text);
    if (auto* combo = page->findChild<QComboBox*>(name)) {
        combo->setCurrentIndex(combo->findData(text));
        // Qt emits activated for a person's choice and not for setCurrentIndex(), so it is raised
        // by hand for code that listens to it.
        emit combo->activated(combo->currentIndex());
        return;
    }
    // Switches read the text as a flag: "true" turns them on and anything else turns them off.
    if (auto* sw = page->findChild<SwitchButton*>(name)) return sw->setChecked(text == QStringLiteral("true"));
    if (auto* legal = page->findChild<SiteWebLegalRichField*>(QStringLiteral("legalField_") + name)) {
        // The text is ignored for a legal field: its template button fills it. That field has to
        // be empty, or the button would ask before replacing the text.
        legal->templateButton()->click();
        return;
    }
    // Reached when no widget has the name, so a renamed field fails here and is not passed over in
    // silence.
    ADD_FAILURE() << "no field " << name.toStdString();
}

// Walks a dotted path one key at a time: "vitrine_copy.banniere_2.action" goes through two inner
// maps and returns the value under "action". A key that itself contains a dot cannot be reached
// this way.
docdb::Value storedAt(const docdb::Map& site, const QString& path) {
    docdb::Value v(site);
    for (const QString& k : path.split('.')) v = v.toMap().value(k);
    return v;
}

}  // namespace

TEST_F(SiteWebSettingsSaveTest, EverySectionStoresWhatItShowsAndShowsItAgainOnceReopened) {
    // Stored once for the whole test, so the saves add up from case to case and the second round
    // starts from what the first one left.
    putShop(docdb::Map{{"actif", false}, {"slug", "kaloum"}, {"types_offre", docdb::Array{"physique"}}});
    struct Case {
        Sid section;
        QString field;      // the form's field
        QString entered;    // what is typed or chosen
        QString storedKey;  // where it lands in "site_web"
        QString stored;     // what is stored there (the typed text when empty)
    };
    const QString legalMark = QStringLiteral("<");  // a template is stored as HTML
    // The last column is empty where the stored text must equal the entered one. Legal texts enter
    // nothing and expect the HTML mark instead. The switch that publishes the shop comes last, so
    // in the first round the other cases are saved while it is still off.
    const std::vector<Case> cases{
        {Sid::publication, "site_web_slug", "kaloum-mode", "slug", ""},
        {Sid::appearance, "site_web_couleur", "#AA3300", "couleur_principale", ""},
        {Sid::identity, "site_web_titre", "Kaloum Mode", "titre", ""},
        {Sid::identity, "site_web_description", "Pagnes et wax", "description", ""},
        {Sid::identity, "site_web_telephone", "620111222", "telephone", ""},
        {Sid::logo, "site_web_logo_largeur", "120", "logo_largeur", ""},
        {Sid::logo, "site_web_afficher_nom_header", "false", "afficher_nom_header", ""},
        {Sid::hero, "site_web_hero_titre", "Nouvelle saison", "hero_titre", ""},
        {Sid::banners, "site_web_promo_bandeau", "Livraison offerte", "vitrine_copy.promo_bandeau", ""},
        {Sid::banners, "site_web_banner2_action", "catalogue", "vitrine_copy.banniere_2.action", ""},
        {Sid::footer, "site_web_footer_texte", "Ouvert 7j/7", "footer_texte", ""},
        {Sid::footer, "site_web_footer_afficher_contact", "false", "footer_afficher_contact", ""},
        {Sid::legalMentions, "site_web_mentions_legales", "", "mentions_legales", legalMark},
        {Sid::legalCgv, "site_web_cgv", "", "cgv", legalMark},
        {Sid::legalPrivacy, "site_web_politique_confidentialite", "", "politique_confidentialite", legalMark},
        {Sid::legalReturns, "site_web_politique_retours", "", "politique_retours", legalMark},
        {Sid::orders, "site_web_delai_livraison_defaut", "48 h", "delai_livraison_defaut", ""},
        {Sid::orders, "site_web_afficher_prix", "false", "afficher_prix", ""},
        {Sid::smsTemplates, "sms_fulfillment", "Commande {numero} prête", "sms_templates.fulfillment", ""},
        {Sid::publication, "site_web_actif", "true", "actif", ""},
    };
    // The whole table runs once through the bottom button and once through the one in the bar.
    for (const bool bottom : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((c.field + (bottom ? " bottom" : " top")).toStdString());
            {
                // The page lives in this inner block alone, so it is gone before the store is read
                // and a second page is opened.
                auto page = open(renders::desktop, c.section);
                page->shell()->state().select(c.section);
                QCoreApplication::processEvents();
                enterThroughWidget(page.get(), c.field, c.entered);
                QCoreApplication::processEvents();
                save(*page, bottom);
            }
            const docdb::Value stored = storedAt(storedSite(), c.storedKey);
            // The store may hold a flag, a number or a text, so each is turned into text before
            // comparing: a logo width matches "120" whether it was kept as an integer or as a
            // string.
            const QString storedText = stored.isBool() ? (stored.toBool() ? "true" : "false")
                                       : stored.isInt()  ? QString::number(stored.toInt())
                                                         : stored.toString();
            // A template is recognised by its opening tag and a length above 200, so its wording
            // can change without breaking this test.
            if (c.stored == legalMark) EXPECT_TRUE(storedText.startsWith(legalMark) && storedText.size() > 200) << storedText.toStdString();
            else EXPECT_EQ(storedText, c.stored.isEmpty() ? c.entered : c.stored);
            auto reopened = open(renders::desktop, c.section);
            const QVariant shown = reopened->state().form().value(c.field);
            // Compared with the stored text and not with the entered one, which also covers the
            // legal fields, where nothing was typed.
            EXPECT_EQ(shown.typeId() == QMetaType::Bool ? QString(shown.toBool() ? "true" : "false") : shown.toString(), storedText);
            if (c.stored == legalMark) {
                auto* legal = reopened->findChild<SiteWebLegalRichField*>(QStringLiteral("legalField_") + c.field);
                ASSERT_NE(legal, nullptr);
                // The form may hold the HTML while the editor stays blank, so the visible text is
                // checked as well.
                EXPECT_TRUE(legal->state()->hasVisibleText()) << "the reopened section shows the text";
            }
            // The next case starts from an empty legal text again.
            if (c.stored == legalMark) writeMeanwhile(c.storedKey, docdb::Value());
        }
    }
    // The font, chosen on the look section, stored by the save.
    {
        auto page = open(renders::desktop, Sid::appearance);
        auto* font = page->findChild<QComboBox*>(QStringLiteral("SiteWebFont"));
        ASSERT_NE(font, nullptr);
        // The index is set without raising activated, unlike in enterThroughWidget(), and the save
        // must still pick the font up.
        font->setCurrentIndex(font->findData(QStringLiteral("playfair")));
        save(*page, true);
    }
    EXPECT_EQ(storedSite().value("police").toString(), "playfair");
    // This page opens on publication, so the font comes from the page's state and not from the box
    // in the look section.
    EXPECT_EQ(open(renders::desktop)->state().selectedPolice(), "playfair");
}

// Here the click itself stores the theme: no save button is pressed, and the test waits for the
// new id to reach the store.
TEST_F(SiteWebSettingsSaveTest, EveryThemeCardTakesAClickAtDesktopAndPhoneWidths) {
    putShop(docdb::Map{{"actif", false}, {"slug", "kaloum"}, {"theme_style", "aurora"}});
    for (const QSize size : {renders::desktop, renders::phone, QSize(1000, 800), QSize(700, 900)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        auto page = open(size, Sid::appearance);
        page->shell()->state().select(Sid::appearance);
        QCoreApplication::processEvents();
        auto* picker = page->findChild<StorefrontThemePicker*>();
        ASSERT_NE(picker, nullptr);
        QListView* grid = picker->grid();
        const int rows = grid->model()->rowCount();
        // Enough cards for the clicks to be spread over the grid; with exactly four the order
        // below would be 1, 2, 3, 0.
        ASSERT_GE(rows, 4);
        // The selected card (aurora) last, so that every click changes the choice.
        std::vector<int> order;
        for (int row = 1; row < rows; ++row) order.push_back(row);
        order.push_back(0);
        for (const int row : order) {
            const QModelIndex i = grid->model()->index(row, 0);
            const QString id = i.data(StorefrontThemeListModel::IdRole).toString();
            SCOPED_TRACE(id.toStdString());
            // Scrolled first, because visualRect() is given in viewport coordinates and a
            // rectangle taken earlier would point to the wrong place.
            grid->scrollTo(i);
            const auto* d = static_cast<StorefrontThemeCardDelegate*>(grid->itemDelegate());
            // The delegate says where the card lies within its cell, so the click lands on what is
            // painted and not in the gap around it.
            const QRect card = d->cardRect(grid->visualRect(i));
            EXPECT_TRUE(grid->viewport()->rect().contains(card)) << "the card is drawn inside the grid";
            // Sent to the viewport, since that is the child of an item view that receives the
            // mouse events.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, card.center());
            // Both conditions are needed: the id in the store shows that this click was written,
            // and the end of saving leaves the page ready for the next one.
            ASSERT_TRUE(waitUntil([&] { return !page->state().saving() && storedSite().value("theme_style").toString() == id; },
                                  "the clicked theme stored"));
            QCoreApplication::processEvents();
            EXPECT_EQ(picker->state().selectedId(), id) << "the card shows as selected";
            // The picker's state and the model's role are checked apart, since the card is drawn
            // from the model.
            EXPECT_TRUE(grid->model()->index(row, 0).data(StorefrontThemeListModel::SelectedRole).toBool());
        }
        const QString last = storedSite().value("theme_style").toString();
        // The temporary page lives until the end of this full expression, so its picker can still
        // be read here. The last card clicked was row 0.
        EXPECT_EQ(open(size, Sid::appearance)->findChild<StorefrontThemePicker*>()->state().selectedId(), last) << "after a restart";
    }
}

// The picker alone at widths its columns divide evenly: every card drawn where the list put it,
// and a click on it chooses it.
TEST_F(SiteWebSettingsSaveTest, TheThemeGridKeepsItsColumnsAtEveryWidth) {
    for (const int width : {960, 961, 900, 600, 601, 360}) {
        SCOPED_TRACE(width);
        // Declared before the picker, whose callback writes to it, so it is destroyed after the
        // picker.
        QString chosen;
        StorefrontThemePicker picker(QStringLiteral("aurora"), QStringLiteral("#006633"), [&](const QString& id) { chosen = id; });
        picker.resize(width, 1200);
        picker.show();
        QCoreApplication::processEvents();
        QListView* grid = picker.grid();
        const auto* d = static_cast<StorefrontThemeCardDelegate*>(grid->itemDelegate());
        EXPECT_EQ(picker.columns(), StorefrontThemePickerState::columnsFor(width));
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex i = grid->model()->index(row, 0);
            const QRect cell = grid->visualRect(i);
            // Whole-number division on both sides gives the line of the grid. With three columns,
            // rows 3 to 5 give 1, so their tops must lie one card height and gap down, and less
            // than two. A column lost to wrapping would push a later card onto the wrong line.
            EXPECT_EQ(cell.top() / (d->cardHeight() + StorefrontThemeCardDelegate::gap), row / picker.columns())
                << "row " << row << " on the line of its column count";
            const QRect card = d->cardRect(cell);
            EXPECT_TRUE(grid->viewport()->rect().contains(card)) << "row " << row;
            // Emptied before each click, so a click that chooses nothing cannot pass on the id
            // left by the card before it.
            chosen.clear();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, card.center());
            // Read straight after the click with no wait: the callback has to run while the click
            // is being handled.
            EXPECT_EQ(chosen, i.data(StorefrontThemeListModel::IdRole).toString());
        }
    }
}
