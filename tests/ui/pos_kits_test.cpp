// The shared table and list kits: initials, avatar colours, zebra rows, empty cells, filter
// headers and the overflow menu.
#include "ui/low_memory_config.h"
#include "ui/pos_mobile_list_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <memory>

// Two or more words give the first letters of the first two ("rouge vert bleu" is RV), a single
// word gives its first two letters, and a blank name gives a question mark. Runs of spaces and
// tabs count as one separator.
TEST(PosTableUi, InitialsFollowTheRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"  boutique   centrale ", "BC"}, {"ab", "AB"}, {"a", "A"}, {"", "?"}, {"   ", "?"},
        {"rouge vert bleu", "RV"},       {"boutique", "BO"}, {"grand\tmarché", "GM"},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(PosTableUi::initialsFor(QString::fromUtf8(name)), QString::fromUtf8(want)) << name;
}

TEST(PosTableUi, AvatarColourIsFnv1aIntoThePaletteAndStable) {
    // The empty name is a case of its own. Hashing no bytes leaves the FNV-1a start value
    // 0x811C9DC5, and that % 8 is 5, which would pick 0xFF0EA5E9 from the palette below; the first
    // colour is expected instead.
    EXPECT_EQ(PosTableUi::avatarColorFor(QString()).rgba(), 0xFF108538u);
    // FNV-1a of "a" is 0xE40C292C; 0xE40C292C % 8 = 4.
    EXPECT_EQ(PosTableUi::fnv1a("a"), 0xE40C292Cu);
    EXPECT_EQ(PosTableUi::avatarColorFor(QStringLiteral("a")).rgba(), 0xFFEC4899u);
    // The untrimmed name is hashed, over its UTF-8.
    EXPECT_EQ(PosTableUi::avatarColorFor(QStringLiteral("Mariama Baldé")).rgba(),
              QColor::fromRgba(std::array<QRgb, 8>{0xFF108538, 0xFF3B82F6, 0xFF8B5CF6, 0xFFF59E0B, 0xFFEC4899, 0xFF0EA5E9,
                                                   0xFFEF4444, 0xFF14B8A6}[PosTableUi::fnv1a(QStringLiteral("Mariama Baldé").toUtf8()) % 8])
                  .rgba());
}

TEST(PosTableUi, AvatarColourIsTheSameInAnotherProcess) {
    // A per-process seeded hash would differ between two runs of the same binary.
    const QString self = QCoreApplication::applicationFilePath();
    QProcess other;
    // Starts this same test binary again, limited to the printing test. The filter must match that
    // test's name exactly, or the child prints no colour.
    other.start(self, {QStringLiteral("--gtest_filter=PosTableUi.PrintsAvatarColour")}, QIODevice::ReadOnly);
    ASSERT_TRUE(other.waitForFinished(60000));
    const QString out = QString::fromUtf8(other.readAllStandardOutput());
    // Must match the printed format: lower-case hex, with no padding needed because an opaque
    // colour fills all 8 digits with its leading ff.
    const QString mine = QStringLiteral("colour=%1").arg(PosTableUi::avatarColorFor(QStringLiteral("Boutique Centrale")).rgba(), 8, 16);
    EXPECT_TRUE(out.contains(mine)) << out.toStdString();
}

// Checks nothing itself: it is the child process's half of the test above, which reads this line
// from its output.
TEST(PosTableUi, PrintsAvatarColour) {
    printf("colour=%s\n", QString::number(PosTableUi::avatarColorFor(QStringLiteral("Boutique Centrale")).rgba(), 16).toUtf8().constData());
}

TEST(PosTableUi, RowsAreZebraFromATintedFirstRow) {
    std::unique_ptr<QWidget> r0(PosTableUi::row({PosTableUi::dataCell(QStringLiteral("x"), 1)}, 0));
    std::unique_ptr<QWidget> r1(PosTableUi::row({PosTableUi::dataCell(QStringLiteral("x"), 1)}, 1));
    // The colours are read from a property, so the rows need not be painted. Index 0 has the tint
    // and index 1 is plain white.
    EXPECT_EQ(r0->property("rowBackground").value<QColor>().rgba(), 0xFFFAFBFCu);
    EXPECT_EQ(r1->property("rowBackground").value<QColor>().rgba(), 0xFFFFFFFFu);
}

TEST(PosTableUi, EmptyCellsShowADash) {
    std::unique_ptr<QWidget> plain(PosTableUi::dataCell(QString(), 1));
    auto* l = plain->findChild<QLabel*>(QStringLiteral("dataCell"));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->text(), QStringLiteral("—"));
    EXPECT_EQ(l->property("textColor").value<QColor>().rgba(), 0xFFBDBDBDu);
    // The grey is just the default of the dash: a colour given by the caller is kept on an empty
    // cell too.
    std::unique_ptr<QWidget> red(PosTableUi::dataCell(QString(), 1, {.color = QColor(Qt::red)}));
    EXPECT_EQ(red->findChild<QLabel*>()->property("textColor").value<QColor>(), QColor(Qt::red));
    // A name of spaces gets no avatar at all, although initialsFor() would have a question mark
    // for it.
    std::unique_ptr<QWidget> blank(PosTableUi::nameWithAvatar(QStringLiteral("  "), 2));
    EXPECT_FALSE(blank->findChild<QWidget*>(QStringLiteral("nameAvatar")));
    std::unique_ptr<QWidget> named(PosTableUi::nameWithAvatar(QStringLiteral("Awa Camara"), 2));
    auto* avatar = named->findChild<QLabel*>(QStringLiteral("nameAvatar"));
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->text(), QStringLiteral("AC"));
}

TEST(PosMobileListUi, FilterBarShowsThePillAndClearOnlyWithActiveFilters) {
    struct Case {
        int active;
        bool withClear, pill, clear;
    } cases[] = {{0, true, false, false}, {2, false, true, false}, {2, true, true, true}};
    // The pill depends on the count alone, while the clear button needs both a count above zero
    // and a callback: 2 filters without a callback show the pill and no button.
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> bar(PosMobileListUi::filterBar(c.active, true, c.withClear ? std::function<void()>([] {}) : nullptr, [] {}));
        EXPECT_EQ(bool(bar->findChild<QLabel*>(QStringLiteral("filterCount"))), c.pill) << c.active;
        EXPECT_EQ(bool(bar->findChild<QPushButton*>(QStringLiteral("clearAll"))), c.clear) << c.active;
    }
}

TEST(PosMobileListUi, AnEmptyOverflowMenuShowsNothing) {
    // An empty menu is still a widget, not null, so a caller can place it in a layout; it has no
    // size and is no button.
    std::unique_ptr<QWidget> none(PosMobileListUi::appBarOverflowMenu({}));
    EXPECT_EQ(none->size(), QSize(0, 0));
    EXPECT_FALSE(qobject_cast<QToolButton*>(none.get()));
    int ran = 0;
    std::unique_ptr<QWidget> one(PosMobileListUi::appBarOverflowMenu({{QStringLiteral("print"), QStringLiteral("Imprimer"), [&] { ++ran; }}}));
    auto* b = qobject_cast<QToolButton*>(one.get());
    ASSERT_TRUE(b && b->menu());
    // Triggers the action directly, so no popup has to open.
    b->menu()->actions().first()->trigger();
    EXPECT_EQ(ran, 1);
}

TEST(PosMobileListUi, SelectedListCardTakesTheBrandBorder) {
    std::unique_ptr<QWidget> card(PosMobileListUi::listCard(new QLabel(QStringLiteral("x")), QColor(Qt::red), {}, true));
    // The leading byte is the alpha: 0x73 is 115 of 255, about 45% opaque. The red passed in must
    // not become the border.
    EXPECT_EQ(card->property("borderColor").value<QColor>().rgba(), 0x730B8E36u);
    EXPECT_EQ(LowMemoryConfig::productThumbnailMemCache, 160);
}

namespace {

// A status pill wider than its cell breaks at words onto a second line where the cell is
// tall enough; only a cell too short for two lines, or one word, is elided.
TEST(PosTableUi, StatusBadgeBreaksAtWordsBeforeEliding) {
    const QFontMetrics fm(Theme::font(11, 600));
    const QString text = QString::fromUtf8("En rupture de stock");
    // The 16 is the room kept beside the text inside the cell; the last check of the loop takes
    // off the same amount.
    const int whole = fm.horizontalAdvance(text) + 16;
    const int tall = 2 * fm.height() + 6, short_ = fm.height() + 4;
    struct Case { QSize cell; QStringList lines; bool elided; };
    // Less those 16 pixels, the first cell has 10 to spare for the whole text. The second is 20
    // too narrow, so the last word moves down. The third leaves 4 beyond "En rupture", too little
    // for "de", which moves down as well. The last is as narrow as the second but has the height
    // of one line, so it must elide.
    const std::vector<Case> cases = {
        {QSize(whole + 10, short_), {text}, false},
        {QSize(whole - 20, tall), {"En rupture de", "stock"}, false},
        {QSize(fm.horizontalAdvance("En rupture") + 20, tall), {"En rupture", "de stock"}, false},
        {QSize(whole - 20, short_), {}, true},
    };
    for (const Case& c : cases) {
        const QStringList got = PosTableUi::statusBadgeLines(fm, text, c.cell);
        if (c.elided) {
            // Where the cut falls depends on the font, so the test asks for one line ending in an
            // ellipsis and not for its exact text.
            ASSERT_EQ(got.size(), 1);
            EXPECT_TRUE(got[0].endsWith(QChar(0x2026))) << got[0].toStdString();
        } else {
            EXPECT_EQ(got, c.lines) << c.cell.width() << "x" << c.cell.height();
        }
        for (const QString& line : got) EXPECT_LE(fm.horizontalAdvance(line), c.cell.width() - 16);
    }
}

}  // namespace
