// The list pages' shared views: the adaptive list and its desktop table shell, the table's rows
// and data cells, and the cards-or-table switch, drawn offscreen.
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/view_mode_store.h"
#include "platform/key_value_store.h"
#include "support/render_check.h"
#include "ui/list_page_views.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"
#include "ui/view_mode_toggle.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ListPageViews::TableColumn;

// Titles are translated when this is called, so the locale must be set first. The numbers 3, 2, 2,
// 2 and the alignments repeat those sampleRows() gives its cells; change both together, or headers
// and cells no longer match.
QList<TableColumn> sampleColumns() {
    return {{AppTranslations::tr("name"), 3},
            {AppTranslations::tr("phone"), 2},
            {AppTranslations::tr("status"), 2, Qt::AlignHCenter},
            {AppTranslations::tr("amount"), 2, Qt::AlignRight}};
}

// Rows of the shared kit, the second with an empty phone.
QWidget* sampleRows() {
    // The body has no parent here, so the caller must pass it to a widget that takes it over.
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    const QList<QStringList> rows = {{"Ali Camara", "+224 620 00 00 01", "actif", "1 500 000 GNF"},
                                     {"Binta Sow", "", "suspendu", "800 000 GNF"},
                                     {"Mamadou Diallo", "+224 621 11 22 33", "actif", "950 000 GNF"}};
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& r = rows[i];
        l->addWidget(PosTableUi::row({PosTableUi::dataCell(r[0], 3, {Qt::AlignLeft, std::nullopt, 600}),
                                      PosTableUi::dataCell(r[1], 2),
                                      PosTableUi::dataCell(r[2], 2, {Qt::AlignHCenter}),
                                      PosTableUi::dataCell(r[3], 2, {Qt::AlignRight})},
                                     i));
    }
    // The stretch takes the spare height, which keeps the three rows together at the top.
    l->addStretch();
    return body;
}

// One pass is not enough, since handling an event can post others: showing a widget asks for a
// layout, which resizes children, which may ask again. Sizes and scroll ranges read before this
// may be stale.
void settleViews() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The locale is global to the process, so it is set before each test and put back after it. A test
// may therefore switch it freely, as the render test does.
class ListPageViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testui::installTheme();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    void TearDown() override { AppTranslations::setLocale(AppTranslations::fallbackLocale); }
};

}  // namespace

TEST_F(ListPageViewsTest, CardsAreTheListItselfAndTheTableHasItsHeaderInAMargin) {
    auto* list = ListPageViews::plainList(QStringLiteral("rows"));
    // With the table flag false the list comes back unwrapped, so this pointer owns the same
    // object that list names.
    std::unique_ptr<QWidget> cards(ListPageViews::adaptiveList(QStringLiteral("employes"), sampleColumns(), false, list, 1000));
    EXPECT_EQ(cards.get(), list);

    std::unique_ptr<QWidget> table(ListPageViews::adaptiveList(QStringLiteral("employes"), sampleColumns(), true, sampleRows(), 1000));
    EXPECT_EQ(table->objectName(), "employes");
    EXPECT_EQ(table->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
    QStringList titles;
    for (const QLabel* l : table->findChildren<QLabel*>("headerCell")) titles << l->text();
    // Literal French titles are right here because the fixture selected the fallback locale; the
    // header shows them in capitals.
    EXPECT_EQ(titles, (QStringList{"NOM", "TÉLÉPHONE", "STATUT", "MONTANT"}));
    // An empty cell shows a dash, never a blank.
    QStringList cells;
    for (const QLabel* l : table->findChildren<QLabel*>("dataCell")) cells << l->text();
    // Cells are found in the order they were added, four to a row, so mid(4, 4) skips Ali Camara's
    // row and takes the whole second one, whose phone was given as an empty string.
    EXPECT_EQ(cells.mid(4, 4), (QStringList{"Binta Sow", "—", "suspendu", "800 000 GNF"}));
}

TEST_F(ListPageViewsTest, ATableWiderThanItsSpaceScrollsSidewaysElseFillsIt) {
    // One width on each side of the limit. The table asks for 1000 and the margin is taken off
    // twice: with the 10 checked in the test above, 700 leaves 680 and must scroll, while 1200
    // leaves 1180, which the card fills.
    for (const int width : {700, 1200}) {
        SCOPED_TRACE(width);
        std::unique_ptr<QWidget> table(ListPageViews::desktopTable(QStringLiteral("t"), sampleColumns(), sampleRows(), 1000));
        table->resize(width, 500);
        // The table has to be shown, as the layout of a hidden widget is not brought up to date.
        table->show();
        settleViews();
        auto* scroll = table->findChild<QScrollArea*>("tScroll");
        auto* card = table->findChild<QWidget*>("tCard");
        ASSERT_TRUE(scroll && card);
        const int inner = width - 2 * ListPageViews::kTableMargin;
        if (width < 1000 + 2 * ListPageViews::kTableMargin) {
            EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
            EXPECT_EQ(card->width(), 1000);
        } else {
            EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
            EXPECT_EQ(card->width(), inner);
        }
    }
}

TEST_F(ListPageViewsTest, TheToggleShowsWhatATapGivesAndIsAbsentOnAPhone) {
    ViewModeToggle toggle(true);
    EXPECT_EQ(toggle.property("iconName").toString(), "view_module");
    QSignalSpy flips(&toggle, &ViewModeToggle::flipped);
    toggle.click();
    ASSERT_EQ(flips.size(), 1);
    // The signal carries the mode asked for, not the present one: a toggle in table mode sends
    // false. The click leaves the toggle's own mode alone, and setTable() is what changes it and
    // its icon.
    EXPECT_FALSE(flips.at(0).at(0).toBool());
    EXPECT_TRUE(toggle.table()) << "the page decides, then sets the mode";
    toggle.setTable(false);
    EXPECT_EQ(toggle.property("iconName").toString(), "view_list");
    toggle.click();
    // This is the second click, made after setTable(false), so the mode asked for is now the
    // table.
    EXPECT_TRUE(flips.at(1).at(0).toBool());

    QWidget bar;
    auto* l = new QHBoxLayout(&bar);
    auto* inBar = new ViewModeToggle(true);
    l->addWidget(inBar);
    // A child of a hidden parent is never visible, so without this the phone check below would
    // pass whatever followLayout() did.
    bar.show();
    inBar->followLayout(true);
    EXPECT_FALSE(inBar->isVisible());
    // The size must shrink to nothing as well, so that the hidden toggle takes no room in the bar.
    EXPECT_EQ(inBar->size(), QSize(0, 0));
    inBar->followLayout(false);
    EXPECT_TRUE(inBar->isVisible());
    EXPECT_EQ(inBar->size(), QSize(44, 44));
}

TEST_F(ListPageViewsTest, TheTablePageAndItsCardsRender) {
    // Locals are destroyed in reverse order, so the store goes before its clock and before the
    // directory it was opened on.
    QTemporaryDir dir;
    platform::SystemClock clock;
    platform::KeyValueStore store{clock};
    store.open(dir.path());
    ViewModeStore::write(store, QStringLiteral("viewTypeKit"), true);
    for (const QString& locale : {QStringLiteral("fr_FR"), QStringLiteral("en_US")}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const bool phone = size.width() < 600;
            const QString tag = locale + (phone ? "_phone" : "_desktop");
            SCOPED_TRACE(tag.toStdString());
            QWidget page;
            page.setObjectName("kitPage");
            page.setAutoFillBackground(true);
            Theme::setLook(&page, "page");
            page.resize(size);
            auto* v = new QVBoxLayout(&page);
            v->setContentsMargins(0, 0, 0, 0);
            auto* bar = new QWidget;
            bar->setObjectName("kitBar");
            // A plain QWidget paints a style sheet background only with this attribute set.
            bar->setAttribute(Qt::WA_StyledBackground);
            Theme::setLook(bar, "appBar");
            auto* bl = new QHBoxLayout(bar);
            bl->addStretch();
            auto* toggle = new ViewModeToggle(true);
            bl->addWidget(toggle);
            toggle->followLayout(phone);
            v->addWidget(bar);
            // The table is stored; a phone shows the cards all the same.
            const bool table = ViewModeStore::isTable(store, QStringLiteral("viewTypeKit"));
            QListView* cards = ListPageViews::plainList(QStringLiteral("kitCards"), true);
            // The list is the model's parent, so the model is freed with it in both branches
            // below.
            cards->setModel(new QStringListModel({"Ali Camara", "Binta Sow", "Mamadou Diallo"}, cards));
            QWidget* body = ListPageViews::adaptiveList(QStringLiteral("kitTable"), sampleColumns(), table && !phone,
                                                        table && !phone ? sampleRows() : cards, 1000);
            // On a desktop the body is a new table and the cards were handed to nobody, so they
            // are deleted here. On a phone the body is the cards themselves, and deleting them
            // would leave a dangling pointer for the next line.
            if (body != cards) delete cards;
            v->addWidget(body, 1);
            page.show();
            settleViews();
            EXPECT_TRUE(page.grab().save(renders::renderDir("ui") + "/list_page_views_" + tag + ".png"));
            renders::Expect expect;
            if (phone) {
                expect.texts = {"Ali Camara", "Mamadou Diallo"};
                expect.objectNames = {"kitCards"};
                EXPECT_FALSE(toggle->isVisible());
            } else {
                // Headers follow the locale and are compared in capitals; the row texts are plain
                // data, the same in both languages. The dash stands for Binta Sow's missing phone.
                expect.texts = {AppTranslations::tr("name").toUpper(), AppTranslations::tr("amount").toUpper(), "Ali Camara", "—",
                                "1 500 000 GNF"};
                expect.objectNames = {"kitTable", "viewModeToggle", "posTableHeader"};
            }
            // Findings come back as text, so comparing with an empty string prints them when the
            // check fails.
            EXPECT_EQ(renders::findingsIn(&page, expect), "");
        }
    }
}
