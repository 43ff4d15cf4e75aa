// The view kit's date-range picker: the range a calendar answers, ordered and held within its
// bounds, and a pick that opens on the current range and answers the two taps, or none.
#include "ui/date_range_picker.h"

#include "support/wait_until.h"
#include "ui/modal_overlay.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
// The bounds handed to every call below; an answer beyond them is pulled back to the nearer one.
const QDate kDrpFirst(2020, 1, 1);
const QDate kDrpLast(2026, 3, 10);

// Finds a button by its exact label, as the dialog's buttons are told apart by text here; nullptr
// when none matches.
QPushButton* drpButton(ModalOverlay* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}
}  // namespace

TEST(DateRangePicker, TheAnswerIsOrderedAndWithinItsBounds) {
    struct Case {
        const char* name;
        QVariant picked;
        std::optional<DateRange> range;
    };
    // Two valid dates are sorted, then held within the bounds: 8 March to 1 April ends on 10
    // March, and a start in June 2019 becomes 1 January 2020. Anything that is not a list of two
    // valid dates gives no range.
    const std::vector<Case> cases = {
        {"in order", QVariantList{QDate(2026, 3, 2), QDate(2026, 3, 5)}, DateRange{QDate(2026, 3, 2), QDate(2026, 3, 5)}},
        {"one day", QVariantList{QDate(2026, 3, 5), QDate(2026, 3, 5)}, DateRange{QDate(2026, 3, 5), QDate(2026, 3, 5)}},
        {"backwards", QVariantList{QDate(2026, 3, 5), QDate(2026, 3, 2)}, DateRange{QDate(2026, 3, 2), QDate(2026, 3, 5)}},
        {"past the last day", QVariantList{QDate(2026, 3, 8), QDate(2026, 4, 1)}, DateRange{QDate(2026, 3, 8), kDrpLast}},
        {"before the first day", QVariantList{QDate(2019, 6, 1), QDate(2020, 2, 1)}, DateRange{kDrpFirst, QDate(2020, 2, 1)}},
        {"cancelled", QVariant(), std::nullopt},
        {"a single date", QVariant(QDate(2026, 3, 5)), std::nullopt},
        {"an invalid end", QVariantList{QDate(2026, 3, 5), QDate()}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateRangePicker::fromPicked(c.picked, kDrpFirst, kDrpLast), c.range);
    }
}

TEST(DateRangePicker, APickOpensOnTheCurrentRangeAndAnswersTheTwoTaps) {
    QWidget window;
    window.resize(800, 700);
    window.show();
    // The outer optional tells whether the pick has ended, the inner one whether it gave a range.
    // A cancelled pick is therefore a set outer value holding an empty inner one.
    std::optional<std::optional<DateRange>> answer;
    auto run = [](QWidget* host, DateRange current, std::optional<std::optional<DateRange>>* out) -> QCoro::Task<void> {
        auto picking = DateRangePicker::pick(host, current, kDrpFirst, kDrpLast);
        *out = co_await picking;
    };
    // The task opens the dialog before it first waits, so the overlay can be fetched at once. It
    // is kept in a variable while the pick is under way.
    auto running = run(&window, DateRange{QDate(2026, 3, 3), QDate(2026, 3, 10)}, &answer);
    ModalOverlay* dialog = ModalOverlay::top(&window);
    ASSERT_TRUE(dialog);
    bool shown = false;
    for (QLabel* l : dialog->findChildren<QLabel*>()) shown = shown || l->text() == QStringLiteral("03/03/2026  →  10/03/2026");
    EXPECT_TRUE(shown) << "the current range";
    auto* calendar = dialog->findChild<QCalendarWidget*>();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->maximumDate(), kDrpLast);
    // The signal stands in for the user's taps. The later day comes first, so the answer also
    // shows that the two taps are put in order: 6 then 4 gives 4 to 6 March.
    emit calendar->clicked(QDate(2026, 3, 6));
    emit calendar->clicked(QDate(2026, 3, 4));
    drpButton(dialog, QStringLiteral("OK"))->click();
    // The waiting coroutine writes the answer only once the posted events have run.
    settlePosted();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (DateRange{QDate(2026, 3, 4), QDate(2026, 3, 6)}));

    // Emptied so that the first pick's answer cannot pass for the second's.
    answer.reset();
    auto again = run(&window, DateRange{QDate(2026, 3, 3), QDate(2026, 3, 10)}, &answer);
    // Closing with an invalid QVariant is the "cancelled" case of the table above.
    ModalOverlay::closeTop(QVariant(), &window);
    settlePosted();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer) << "cancelled";
}
