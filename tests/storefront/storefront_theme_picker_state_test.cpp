// The theme picker's state: which cards it lists, their accent, names and columns, and the tap.
#include "foundation/app_translations.h"
#include "storefront/storefront_theme_picker_state.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {
// Ids come back in row order, so first() is the top card and size() is the number of cards listed
// at that moment.
QStringList shownIds(StorefrontThemePickerState& state) {
    QStringList ids;
    auto* m = state.model();
    for (int r = 0; r < m->rowCount(); ++r) ids << m->index(r).data(StorefrontThemeListModel::IdRole).toString();
    return ids;
}
// An id that is not listed gives an invalid QColor, which equals none of the real colours the
// tests expect, so a missing card fails the comparison.
QColor accentOf(StorefrontThemePickerState& state, const QString& id) {
    auto* m = state.model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r).data(StorefrontThemeListModel::IdRole).toString() == id)
            return m->index(r).data(StorefrontThemeListModel::AccentRole).value<QColor>();
    return {};
}
}  // namespace

TEST(StorefrontThemePickerState, FeaturedFirstAllOnDemandOrWhenTheSelectionIsNotFeatured) {
    StorefrontThemePickerState featured(QStringLiteral("aurora"), QString());
    EXPECT_EQ(shownIds(featured).size(), 21);
    EXPECT_EQ(shownIds(featured).first(), "aurora");
    // moreShown() stays true until showMore() is called: here the list grows from 21 to 37 cards
    // and the flag turns false.
    EXPECT_TRUE(featured.moreShown());
    featured.showMore();
    EXPECT_EQ(shownIds(featured).size(), 37);
    EXPECT_FALSE(featured.moreShown());

    StorefrontThemePickerState marche(QStringLiteral("marche"), QString());
    EXPECT_EQ(shownIds(marche).size(), 37);
    // All 37 cards are listed because marche is not featured, yet moreShown() is still true: the
    // flag follows the press on "more", not the length of the list.
    EXPECT_TRUE(marche.moreShown());
    const int row = int(shownIds(marche).indexOf("marche"));
    EXPECT_TRUE(marche.model()->index(row).data(StorefrontThemeListModel::SelectedRole).toBool());
    int selected = 0;
    // Each bool adds 0 or 1, so a sum of 1 over the 37 rows proves that marche is the single
    // selected card.
    for (int r = 0; r < 37; ++r) selected += marche.model()->index(r).data(StorefrontThemeListModel::SelectedRole).toBool();
    EXPECT_EQ(selected, 1);
    // Back to a featured selection, the list shrinks again until "more" is pressed.
    marche.setSelectedId(QStringLiteral("bloom"));
    // showMore() was never called on this state, so with bloom selected nothing holds the long
    // list open and it returns to 21.
    EXPECT_EQ(shownIds(marche).size(), 21);
}

TEST(StorefrontThemePickerState, CardsTakeTheShopAccentOrTheirOwn) {
    StorefrontThemePickerState own(QStringLiteral("aurora"), QString());
    EXPECT_EQ(accentOf(own, "independance"), QColor(0xC8, 0x10, 0x2E));
    EXPECT_EQ(accentOf(own, "aurora"), QColor(0x0B, 0x8E, 0x36));
    own.setAccentHex(QStringLiteral("#1D4ED8"));
    // Without this the loop below would check the accent on the 21 featured cards alone.
    own.showMore();
    for (const QString& id : shownIds(own)) EXPECT_EQ(accentOf(own, id), QColor(0x1D, 0x4E, 0xD8)) << id.toStdString();
    // A text that is no colour leaves each card its own accent.
    own.setAccentHex(QStringLiteral("bleu"));
    // The blue set before is not kept either: after "bleu" the card is back to the red it had at
    // the start.
    EXPECT_EQ(accentOf(own, "independance"), QColor(0xC8, 0x10, 0x2E));
}

TEST(StorefrontThemePickerState, ColumnsByWindowWidth) {
    // Pairs of width and expected columns, taken on both sides of each limit: 599 gives 1 and 600
    // gives 2, 899 gives 2 and 900 gives 3.
    const int cases[][2] = {{390, 1}, {599, 1}, {600, 2}, {899, 2}, {900, 3}, {1280, 3}};
    for (const auto& c : cases) EXPECT_EQ(StorefrontThemePickerState::columnsFor(c[0]), c[1]) << c[0];
}

TEST(StorefrontThemePickerState, NamesFromTheTablesElseTheCatalogue) {
    const auto& independance = StorefrontStyleSpec::forStyle(StorefrontStyle::independance);
    AppTranslations::setLocale(AppTranslations::englishLocale);
    EXPECT_EQ(StorefrontThemePickerState::cardName(independance), "Independence");
    EXPECT_EQ(StorefrontThemePickerState::cardTagline(StorefrontStyleSpec::forStyle(StorefrontStyle::aurora)),
              QString::fromUtf8("Bright & minimal — a great default."));
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    // The same spec gives another name once the locale changes, so the name is looked up at each
    // call and not stored in the catalogue entry.
    EXPECT_EQ(StorefrontThemePickerState::cardName(independance), QString::fromUtf8("Indépendance"));
    for (const QString& locale : AppTranslations::locales())
        for (const auto& spec : StorefrontStyleSpec::catalogue()) {
            EXPECT_TRUE(AppTranslations::contains(locale, spec.labelKey())) << spec.labelKey().toStdString();
            EXPECT_TRUE(AppTranslations::contains(locale, spec.taglineKey())) << spec.taglineKey().toStdString();
        }
}

TEST(StorefrontThemePickerState, ATapHandsTheIdToTheCallerWhoKeepsTheSelection) {
    StorefrontThemePickerState state(QStringLiteral("aurora"), QString());
    QSignalSpy spy(&state, &StorefrontThemePickerState::selected);
    state.select(QStringLiteral("bolt"));
    // An ASSERT, since reading spy[0][0] needs a recorded signal.
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toString(), "bolt");
    // select() only emits the id. The selection moves when the caller hands it back through
    // setSelectedId().
    EXPECT_EQ(state.selectedId(), "aurora");
}
