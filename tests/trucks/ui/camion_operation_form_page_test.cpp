// The operation form on screen: an expense and an income at desktop and phone widths in both
// languages, in the kind's colour, the "autre" field, the money field and the date picker's range.
#include "trucks/ui/camion_operation_form_page.h"

#include "support/render_check.h"
#include "support/render_dir.h"
#include "trucks/camion_operation_form_state.h"
#include "trucks/ui/camion_choice_chip.h"
#include "trucks_ui_fixture.h"
#include "ui/date_fields.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The page's callbacks fill answered and closes, so a test can tell a recorded operation from a
// form that was refused or left open.
class CamionOperationFormPageTest : public TrucksUiFixture {
protected:
    // Returns the page once the shop's categories are loaded and the posted events have run, so a
    // test can look for the chips of custom categories at once. The callbacks capture this
    // fixture, so the page must not outlive it.
    std::unique_ptr<CamionOperationFormPage> page(const Camion& c, CamionOperationType type, QSize size) {
        auto p = std::make_unique<CamionOperationFormPage>(
            sources(), toasts, CamionOperationFormScreen::Args{shop(), c, type}, [this](CamionOperation op) { answered.push_back(op); },
            [this] { ++closes; });
        shown(p.get(), size);
        waitOrFail([&] { return !p->state().loadingCategories(); }, "the shop's categories");
        settlePosted();
        return p;
    }
    // Finds a chip by the category's stored key, not by its label: "carburant" gives
    // camionCategory_carburant in both languages. The answer is null when there is no such chip,
    // so a caller that uses it directly relies on the chip being there.
    static CamionChoiceChip* chip(QWidget* root, const QString& categorie) {
        return root->findChild<CamionChoiceChip*>("camionCategory_" + categorie);
    }
    std::vector<CamionOperation> answered;
    int closes = 0;
};

}  // namespace

TEST_F(CamionOperationFormPageTest, RendersAnExpenseAndAnIncomeAtDesktopAndPhoneWidthsInBothLanguages) {
    const Camion truck = addTruck("AB-123");
    // The category belongs to expenses and is settled before the first page is built, because each
    // page reads the categories while it loads.
    service().addCustomCategory(shop(), "Lavage", CamionOperationType::depense);
    settleWrites();
    const QString dir = renders::renderDir("trucks");
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        const bool fr = locale == AppTranslations::fallbackLocale;
        for (const auto& [size, tag] : {std::pair{renders::desktop, "desktop"}, std::pair{renders::phone, "phone"}}) {
            SCOPED_TRACE(std::string(tag) + " " + locale.toStdString());
            auto expense = page(truck, CamionOperationType::depense, size);
            EXPECT_EQ(expense->accent(), Theme::tokens().colors.errorRed) << "red for an expense";
            EXPECT_TRUE(chip(expense.get(), "carburant")->isSelected());
            EXPECT_TRUE(chip(expense.get(), "Lavage")) << "the shop's own before autre";
            EXPECT_EQ(renders::findingsIn(expense.get(), {.texts = {fr ? "Ajouter une dépense" : "Add an expense", "Renault Midlum · AB-123",
                                                                    fr ? "Carburant" : "Fuel", "Lavage", fr ? "Enregistrer" : "Save"},
                                                          .objectNames = {"montant", "camionOperationDate", "note", "camionCategoryChips"}}),
                      "");
            // The free text field exists from the start and is merely hidden, so it can be found
            // before "autre" is chosen. Visibility is what the chip changes.
            EXPECT_FALSE(expense->findChild<QLineEdit*>("categorie_autre")->isVisible());
            QTest::mouseClick(chip(expense.get(), "autre"), Qt::LeftButton);
            settlePosted();
            EXPECT_TRUE(expense->findChild<QLineEdit*>("categorie_autre")->isVisible());
            // The picture is taken after "autre" was chosen, so it shows the form with the extra
            // field open.
            EXPECT_TRUE(expense->grab().save(dir + "/camion_operation_depense_" + tag + "_" + locale.left(2) + ".png"));

            auto income = page(truck, CamionOperationType::recette, size);
            EXPECT_EQ(income->accent(), Theme::tokens().colors.brand) << "green for an income";
            // Each kind starts with its own category chosen: "carburant" for an expense,
            // "transport" for an income.
            EXPECT_TRUE(chip(income.get(), "transport")->isSelected());
            EXPECT_EQ(renders::findingsIn(income.get(), {.texts = {fr ? "Ajouter une recette" : "Add an income", fr ? "Transport" : "Haulage"}}), "");
            EXPECT_TRUE(income->grab().save(dir + "/camion_operation_recette_" + tag + "_" + locale.left(2) + ".png"));
        }
    }
}

TEST_F(CamionOperationFormPageTest, ATypedCategoryAndAmountAreRecordedAnsweredAndClosed) {
    const Camion truck = addTruck("AB-123");
    auto p = page(truck, CamionOperationType::depense, renders::desktop);
    QTest::mouseClick(chip(p.get(), "autre"), Qt::LeftButton);
    settlePosted();
    // The text is typed under "autre", then another chip is chosen and "autre" again. Hiding the
    // field must not lose what was typed.
    p->findChild<QLineEdit*>("categorie_autre")->setText("Lavage");
    QTest::mouseClick(chip(p.get(), "peage"), Qt::LeftButton);
    settlePosted();
    QTest::mouseClick(chip(p.get(), "autre"), Qt::LeftButton);
    settlePosted();
    EXPECT_EQ(p->findChild<QLineEdit*>("categorie_autre")->text(), "Lavage") << "the text comes back";
    auto* amount = p->findChild<QLineEdit*>("montant");
    // The amount is entered key by key, so the field handles each digit as it does for a user,
    // which setText would skip.
    amount->setFocus();
    QTest::keyClicks(amount, "0");
    settlePosted();
    // A lone 0 is refused: the toast gives the reason and no operation is answered, while the form
    // stays usable for the second try.
    p->findChild<QPushButton*>("sheetActionsConfirm")->click();
    settlePosted();
    EXPECT_EQ(lastToast(), AppTranslations::tr("compte_client_invalid_amount"));
    EXPECT_TRUE(answered.empty());
    // The refused 0 is removed first, so that the new digits do not join it.
    amount->clear();
    QTest::keyClicks(amount, "150000");
    settlePosted();
    p->findChild<QPushButton*>("sheetActionsConfirm")->click();
    settlePosted();
    // Stops the test when nothing was answered, because front() on an empty vector is undefined.
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered.front().montant, 150000);
    // The operation carries the typed text as its category, not the key "autre".
    EXPECT_EQ(answered.front().categorie, "Lavage");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(lastToast(), "Dépense enregistrée");
}

TEST_F(CamionOperationFormPageTest, TheDatePickerStopsAt2020AndTomorrow) {
    // The clock is set before the page is built, so the form's first date and the picker's range
    // both follow from 10 March 2026.
    world.clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(14, 30)));
    auto p = page(addTruck("AB-123"), CamionOperationType::recette, renders::phone);
    EXPECT_EQ(renders::findingsIn(p.get(), {.texts = {"10/03/2026"}}), "");
    // Opens the picker through the page's own method. The pointer is asserted before its calendar
    // is read, since a null one would end the whole test program.
    p->pickDate();
    settlePosted();
    ASSERT_TRUE(p->datePicker());
    EXPECT_EQ(p->datePicker()->calendar()->minimumDate(), QDate(2020, 1, 1));
    // The upper limit is one day after the clock's date: with 10 March as today, the last day
    // offered is 11 March. The lower limit is fixed and does not move with the clock.
    EXPECT_EQ(p->datePicker()->calendar()->maximumDate(), QDate(2026, 3, 11));
    EXPECT_EQ(p->datePicker()->calendar()->selectedDate(), QDate(2026, 3, 10));
}
