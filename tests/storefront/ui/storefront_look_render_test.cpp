// The theme picker, the colour field and its dialog offscreen, at desktop and phone widths in
// both languages, each checked as a person would look at it; the picker's columns and taps.
#include "foundation/app_translations.h"
#include "storefront/ui/site_web_color_field.h"
#include "storefront/ui/site_web_color_picker_dialog.h"
#include "storefront/storefront_theme_picker_state.h"
#include "storefront/ui/storefront_theme_picker.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "support/ui_theme_once.h"
#include "support/wait_until.h"
#include "ui/form_state.h"
#include "ui/modal_overlay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Puts the theme picker and the colour field with its dialog on a page window, then checks each by
// its state, by the render findings and by a saved picture. page() builds the window around one
// piece, and the cases act on it through the fixture's window and scroll, so page() has to run
// before save() or a findings check. The language and the open overlays outlast a case, and
// TearDown puts both back. Style ids the picker reports gather in chosen, colour texts in a list
// local to each round.
class StorefrontLookRenderTest : public ::testing::Test {
protected:
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        // An assertion that stops a case midway can leave the dialog open; closing until nothing
        // is left keeps it out of the next case.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // A page window holding the piece in a scrolling column, as a settings page would.
    QWidget* page(QSize size, QWidget* piece) {
        // Replaces the window of an earlier call, which is destroyed with the piece in it. The
        // piece ends up owned by the window through the column, so the cases do not delete it.
        // Events are run after show() so that the layouts have real geometry to measure.
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* l = new QVBoxLayout(window.get());
        scroll = new QScrollArea(window.get());
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* column = new QWidget;
        auto* cl = new QVBoxLayout(column);
        cl->addWidget(piece);
        cl->addStretch(1);
        scroll->setWidget(column);
        l->addWidget(scroll);
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        return window.get();
    }
    void save(const QString& name) { window->grab().save(renders::renderDir("storefront") + "/" + name + ".png"); }

    std::unique_ptr<QWidget> window;
    // Belongs to window: valid from page() until window is reset or replaced.
    QScrollArea* scroll = nullptr;
    QStringList chosen;
};

const QList<std::pair<QString, QSize>> kWidths{{"desktop", renders::desktop}, {"phone", renders::phone}};

}  // namespace

TEST_F(StorefrontLookRenderTest, PickerFeaturedAllAndSelected) {
    for (const QString& locale : AppTranslations::locales())
        for (const auto& [name, size] : kWidths) {
            SCOPED_TRACE((locale + " " + name).toStdString());
            AppTranslations::setLocale(locale);
            auto* picker = new StorefrontThemePicker("bolt", "", [this](const QString& id) { chosen << id; });
            page(size, picker);
            EXPECT_EQ(picker->grid()->model()->rowCount(), 21);
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("storefront_theme_picker_title"), T("storefront_theme_picker_more"),
                                                                    locale == "en_US" ? "Independence" : "Indépendance"}}),
                      "");
            save("theme_picker_featured_" + locale + "_" + name);
            // The page scrolled to the shop's card: ringed, with its check, and its name whole.
            const QModelIndex bolt = picker->grid()->model()->match(picker->grid()->model()->index(0, 0),
                                                                     StorefrontThemeListModel::IdRole, "bolt").value(0);
            // match() gives an empty list when no id begins with "bolt", and value(0) then gives
            // an invalid index, caught here before its data is read.
            ASSERT_TRUE(bolt.isValid());
            EXPECT_TRUE(bolt.data(StorefrontThemeListModel::SelectedRole).toBool());
            const QRect card = picker->grid()->visualRect(bolt);
            // visualRect() answers in the grid viewport's coordinates while the scroll area wants
            // the column's, so the centre is mapped across first.
            const QPoint at = picker->grid()->viewport()->mapTo(scroll->widget(), card.center());
            // The margin is counted from the card's centre: for a card 200 high it is 140, the
            // half card plus 40 clear above and below.
            scroll->ensureVisible(at.x(), at.y(), 0, card.height() / 2 + 40);
            QCoreApplication::processEvents();
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {"Bolt"}}), "");
            save("theme_picker_selected_" + locale + "_" + name);
            picker->moreButton()->click();
            // The grown grid reaches the scrolling column through a few posted layout passes.
            ASSERT_TRUE(waitUntil([&] { return picker->grid()->geometry().bottom() < picker->height(); }, "the picker holding all cards"));
            EXPECT_EQ(picker->grid()->model()->rowCount(), 37);
            EXPECT_FALSE(picker->moreButton()->isVisible());
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("storefront_theme_picker_hint")}}), "");
            save("theme_picker_all_" + locale + "_" + name);
            window.reset();
        }
}

TEST_F(StorefrontLookRenderTest, PickerColumnsFollowTheWindowAndATapReportsTheStyle) {
    // Widths on either side of each step: one column at 599, two from 600 to 899, three at 900.
    for (const auto& [width, columns] : QList<std::pair<int, int>>{{599, 1}, {600, 2}, {899, 2}, {900, 3}}) {
        auto* picker = new StorefrontThemePicker("aurora", "#1D4ED8", [this](const QString& id) { chosen << id; });
        page(QSize(width, 800), picker);
        EXPECT_EQ(picker->columns(), columns) << width;
        window.reset();
    }
    auto* picker = new StorefrontThemePicker("aurora", "", [this](const QString& id) { chosen << id; });
    page(renders::desktop, picker);
    QListView* grid = picker->grid();
    const QRect second = grid->visualRect(grid->model()->index(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    // The whole list is compared, so this also shows that building the five pickers reported
    // nothing.
    ASSERT_EQ(chosen, QStringList{"boutique"});
    // A tap reports the id and leaves the selection as it was given.
    EXPECT_EQ(picker->state().selectedId(), "aurora");
}

TEST_F(StorefrontLookRenderTest, ColourFieldAndDialog) {
    for (const QString& locale : AppTranslations::locales())
        for (const auto& [name, size] : kWidths) {
            SCOPED_TRACE((locale + " " + name).toStdString());
            AppTranslations::setLocale(locale);
            FormState form;
            QStringList reported;
            auto* field = new SiteWebColorField(form, "", [&](const QString& hex) { reported << hex; });
            page(size, field);
            EXPECT_EQ(field->edit()->text(), "");
            EXPECT_TRUE(reported.isEmpty());
            EXPECT_EQ(renders::findingsIn(window.get(), {.objectNames = {"site_web_couleur", "siteWebColorSwatch"}}), "");
            save("color_field_" + locale + "_" + name);

            field->edit()->setText("0f766e");
            // Text is passed on as typed, with no # added and its case kept, to the callback and
            // the form alike.
            EXPECT_EQ(reported.last(), "0f766e");
            EXPECT_EQ(form.valueOf("site_web_couleur").toString(), "0f766e");
            field->edit()->clear();
            // An emptied field reports a colour in place of empty text, whereas opening it empty
            // reported nothing.
            EXPECT_EQ(reported.last(), "#006633");
            field->edit()->setText("#1d4ed8");

            field->swatch()->click();
            QCoreApplication::processEvents();
            auto* dialog = qobject_cast<SiteWebColorPickerDialog*>(ModalOverlay::top(window.get()));
            ASSERT_TRUE(dialog);
            // The lower-case text typed above still marks its preset as current, and the dialog
            // shows it in capitals.
            EXPECT_TRUE(dialog->findChild<QWidget*>("siteWebColorPreset_1D4ED8")->property("current").toBool());
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("public_website_color_pick"), T("confirm"), "#1D4ED8"}}), "");
            save("color_dialog_" + locale + "_" + name);
            // A press halfway along the hue slider takes the hue there.
            QSlider* hue = dialog->hueSlider();
            QTest::mouseClick(hue, Qt::LeftButton, {}, QPoint(hue->width() / 2, hue->height() / 2));
            // Half of a 360 degree hue range is 180; one degree is allowed for the width halved in
            // whole pixels.
            EXPECT_NEAR(dialog->state().hue(), 180, 1);
            // A drag past the box pins the values; a preset then takes over.
            QWidget* box = dialog->box();
            // 50 to the right of the box and 20 above it: saturation grows to the right and value
            // upwards, so both stop at 1.
            QTest::mousePress(box, Qt::LeftButton, {}, QPoint(box->width() + 50, -20));
            EXPECT_DOUBLE_EQ(dialog->state().saturation(), 1);
            EXPECT_DOUBLE_EQ(dialog->state().value(), 1);
            QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(box->width() + 50, -20));
            qobject_cast<QAbstractButton*>(dialog->findChild<QWidget*>("siteWebColorPreset_0F766E"))->click();
            dialog->findChild<QPushButton*>("siteWebColorConfirm")->click();
            ASSERT_TRUE(waitUntil([&] { return field->edit()->text() == "#0F766E"; }, "the confirmed colour in the field"));
            EXPECT_EQ(reported.last(), "#0F766E");
            EXPECT_EQ(form.valueOf("site_web_couleur").toString(), "#0F766E");
            // The field's callback writes to reported, a local of this round, while window
            // outlives the round; the page therefore goes first.
            window.reset();
        }
}
