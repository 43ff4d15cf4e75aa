// The HR kit's own pieces on screen: the avatar's initial, the filter fields, the table shell's
// sideways scroll and the employee picker.
#include "hr_ui_fixture.h"
#include "hr/employer_picker_state.h"
#include "hr/ui/employer_avatar.h"
#include "hr/ui/employer_picker_page.h"
#include "hr/ui/rh_filter_field.h"
#include "foundation/query_list_model.h"
#include "ui/list_page_views.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
class RhKitWidgetsTest : public HrUiFixture {};
}  // namespace

// The initial is what the avatar falls back on: the name is trimmed, then its first letter is put
// in upper case, so "  ali" gives "A". A name that is empty or all spaces gives "?".
TEST_F(RhKitWidgetsTest, AnAvatarWithoutPhotoShowsTheNamesInitial) {
    EXPECT_EQ(EmployerAvatar("  ali", std::nullopt, 44, &images).initial(), "A");
    EXPECT_EQ(EmployerAvatar("   ", std::nullopt, 44, &images).initial(), "?");
    // The photo here is a null string inside the optional, not a missing one, and the initial is
    // still available.
    EXPECT_EQ(EmployerAvatar("", QString(), 44, &images).initial(), "?");
    // Nothing is expected to answer at this local address. Having a photo path isn't enough for
    // showsPhoto(), which stays false until there is an image to show.
    EmployerAvatar unreachable("Binta", QString("http://127.0.0.1:1/none.jpg"), 44, &images);
    EXPECT_FALSE(unreachable.showsPhoto());
    EXPECT_EQ(unreachable.initial(), "B");
}

TEST_F(RhKitWidgetsTest, TheEmployeeFilterShowsAllEmployeesAndItsDropDownWithoutAClearAction) {
    int taps = 0, clears = 0;
    // No name and no clear action: the field shows the text for all employees and the drop-down
    // arrow.
    RhEmployerFilterField plain(tr("employee"), std::nullopt, [&] { ++taps; });
    EXPECT_EQ(plain.text(), tr("all_employees"));
    EXPECT_EQ(plain.trailingIcon(), "arrow_drop_down");
    // With a name and a clear action the trailing icon becomes a cross, while tapping the field
    // itself still runs the first callback.
    RhEmployerFilterField chosen(tr("employee"), QString("Ali Camara"), [&] { ++taps; }, [&] { ++clears; });
    EXPECT_EQ(chosen.text(), "Ali Camara");
    EXPECT_EQ(chosen.trailingIcon(), "close");
    emit chosen.tapped();
    EXPECT_EQ(taps, 1);
    RhDateRangeFilterField range("Période", docdb::Value(docdb::Timestamp::fromDateTime(QDateTime(QDate(2025, 1, 9), QTime(0, 0)))),
                                 docdb::Value(), [] {});
    // A bound that is a null value is written as a dash, so a range open at one end still shows
    // both sides.
    EXPECT_EQ(range.text(), "09/01/2025 → —");
}

// The table needs 1000: a 700 wide card must scroll sideways and a 1200 wide one must not. A
// scroll bar has something to scroll exactly when its maximum is above 0.
TEST_F(RhKitWidgetsTest, ATableWiderThanItsCardScrollsSideways) {
    struct Case {
        int cardWidth;
        bool scrolls;
    };
    for (const Case& c : std::vector<Case>{{700, true}, {1200, false}}) {
        SCOPED_TRACE(c.cardWidth);
        QWidget host;
        auto* l = new QVBoxLayout(&host);
        l->setContentsMargins(0, 0, 0, 0);
        QScrollArea* card = ListPageViews::tableCard("hrTable", 1000, new QLabel("NOM"), ListPageViews::plainList("hrRows"));
        l->addWidget(card);
        showAt(host, QSize(c.cardWidth, 400));
        EXPECT_EQ(card->horizontalScrollBar()->maximum() > 0, c.scrolls);
        // In a wide card the content grows past its 1000 to fill the space. The allowance is 2 *
        // 10 + 4 = 24, so at 1200 it must be at least 1176 wide.
        if (!c.scrolls) EXPECT_GE(card->widget()->width(), c.cardWidth - 2 * 10 - 4);
    }
}

TEST_F(RhKitWidgetsTest, ThePickerRendersAndAnswersTheTappedEmployee) {
    add("Ali Camara", "actif");
    // A null job must not keep the employee out of the list or break the row.
    add("Binta Sow", "conge", {{"poste", docdb::Value()}});
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            std::optional<Employer> answered;
            // The page hands its choice to the callback. The optional is new for each size and
            // locale, so an answer from an earlier round can't satisfy the check.
            EmployerPickerPage page(sources(), {"E1", UserAction::consulterLesEmployes}, nav, [&](Employer e) { answered = e; });
            showAt(page, size);
            waitOrFail([&] { return page.state().list()->rowCount() == 2; }, "the company's employees");
            shoot(page, "picker_" + locale + "_" + QString::number(size.width()),
                  {{tr("choose_employee"), "Ali Camara", "Binta Sow"}, {"employerPickerSearch", "employerPickerList"}, {}});
            page.search()->setText("Ali");
            // The term is put in lower case as soon as the text changes; the list follows later,
            // hence the wait on its row count.
            EXPECT_EQ(page.state().term(), QString("ali"));
            waitOrFail([&] { return page.state().list()->rowCount() == 1; }, "the search's employee");
            // The index refers to the rows now shown. Choosing before the list has narrowed to one
            // would not prove that the search was applied.
            page.choose(0);
            ASSERT_TRUE(answered);
            EXPECT_EQ(answered->nom, "Ali Camara");
        }
    }
}
