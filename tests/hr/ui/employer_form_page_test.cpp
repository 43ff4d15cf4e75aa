// The employee sheet on screen: its sections in both languages at desktop and phone widths,
// the folded panels, and a save that leaves the sheet with the toast.
#include "hr_ui_fixture.h"
#include "hr/employer_form_state.h"
#include "hr/ui/employer_form_page.h"
#include "ui/date_fields.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {
// Adds nothing to HrUiFixture; the shop, the navigation and the toasts the tests use come from
// there.
class EmployerFormPageTest : public HrUiFixture {};
}  // namespace

TEST_F(EmployerFormPageTest, Renders) {
    // The locale is set before the page is built, so the page's texts and the tr() calls in the
    // expectations speak the same language.
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // With std::nullopt in the employee's place the sheet opens for a new employee, which
            // is why add_employee_title is expected below. The empty last argument means nobody is
            // told of a save.
            EmployerFormPage page(uiSources(), {shop(), std::nullopt}, nav, {});
            showAt(page, size);
            const QStringList sections{tr("add_employee_title"), tr("personal_info"), tr("professional_info"), tr("remuneration"),
                                       tr("tax_info"), tr("bank_information"), tr("change_photo")};
            shoot(page, "form_new_" + tag, {sections, {"employerPhoto", "footerSave", "footerCancel"}, {}});
            // The extras and bank panels are unfolded through the state, not by a click. Their
            // fields are asked for in the second picture, once both are open.
            page.state().setUnfolded(EmployerFormState::Section::extras, true);
            page.state().setUnfolded(EmployerFormState::Section::bank, true);
            shoot(page, "form_unfolded_" + tag, {{tr("remuneration_extras")}, {"iban", "bic", "prime_logement"}, {}});
        }
    }
}

TEST_F(EmployerFormPageTest, ASaveShowsTheToastAndLeavesTheSheetAMissingFieldSaysWhy) {
    std::optional<QString> answered;
    EmployerFormPage page(uiSources(), {shop(), std::nullopt}, nav, [&](QString id) { answered = id; });
    showAt(page, renders::desktop);
    page.save();
    // Saving the untouched form must be refused. The refusal is recorded in the state under the
    // field's key, so the wait looks there and not at the screen.
    waitOrFail([&] { return !page.state().errorOf("nom").isEmpty(); }, "the refusal");
    settlePosted();
    // findingsIn answers with text about what it did not find, so an empty string means the
    // message is on screen.
    EXPECT_EQ(renders::findingsIn(&page, {{tr("field_required")}, {}, {}}), "");
    for (const char* name : {"nom", "telephone", "poste", "salaire_base"}) {
        auto* edit = page.findChild<QLineEdit*>(name);
        ASSERT_TRUE(edit) << name;
        // The phone number gets 620000000 and the salary 250000; nom and poste both get "Ali",
        // since they only have to be filled.
        edit->setText(QString::fromLatin1(name) == "telephone" ? "620000000" : QString::fromLatin1(name) == "salaire_base" ? "250000" : "Ali");
        // QLineEdit::setText does not emit textEdited, which Qt keeps for a person's typing.
        // Without this emit, code that listens for edits would not hear of the new value.
        emit edit->textEdited(edit->text());
    }
    page.save();
    // The optional tells a callback that has not run yet from one that ran, whatever id it
    // brought.
    waitOrFail([&] { return answered.has_value(); }, "the saved employee");
    // One step back after two saves: the refused save must have left the sheet open, and the
    // accepted one must leave it once.
    EXPECT_EQ(nav.backs, 1);
    ASSERT_FALSE(toasts.visible().isEmpty());
    EXPECT_EQ(toasts.visible().back().message, tr("employee_added_success_with_contract"));
    EXPECT_TRUE(exists("employes/" + *answered));
}

TEST_F(EmployerFormPageTest, TheAddressShowsAScrollBarOnlyWhenItsTextNeedsOne) {
    for (const QSize size : {renders::desktop, renders::phone}) {
        EmployerFormPage page(uiSources(), {shop(), std::nullopt}, nav, {});
        showAt(page, size);
        auto* adresse = page.findChild<QPlainTextEdit*>("adresse");
        ASSERT_TRUE(adresse);
        // The address may lie below the part of the form in view, so the scroll area that holds it
        // is scrolled before the field is looked at and grabbed.
        for (QScrollArea* area : page.findChildren<QScrollArea*>())
            if (area->isAncestorOf(adresse)) area->ensureWidgetVisible(adresse);
        settlePosted();
        const QString tag = QString::number(size.width());
        EXPECT_FALSE(adresse->verticalScrollBar()->isVisible()) << "empty at " << tag.toStdString();
        // The parent is grabbed rather than the field itself, so the picture also shows what
        // surrounds it.
        EXPECT_TRUE(adresse->parentWidget()->grab().save(renders::renderDir("hr") + "/form_adresse_empty_" + tag + ".png"));
        adresse->setPlainText("Quartier Kaloum");
        settlePosted();
        EXPECT_FALSE(adresse->verticalScrollBar()->isVisible()) << "one line at " << tag.toStdString();
        adresse->setPlainText("Rue KA-020, Kaloum\nConakry");
        settlePosted();
        EXPECT_FALSE(adresse->verticalScrollBar()->isVisible()) << "two lines at " << tag.toStdString();
        // Two lines must fit and four must not. Three lines are left open, so a small change in
        // the field's height does not have to break this test.
        adresse->setPlainText("Quartier Kaloum\nAvenue de la République\nImmeuble Sow, 3e étage\nConakry");
        settlePosted();
        EXPECT_TRUE(adresse->verticalScrollBar()->isVisible()) << "four lines at " << tag.toStdString();
        EXPECT_TRUE(adresse->parentWidget()->grab().save(renders::renderDir("hr") + "/form_adresse_long_" + tag + ".png"));
    }
}

TEST_F(EmployerFormPageTest, AHireDatePickedShowsInItsField) {
    EmployerFormPage page(uiSources(), {shop(), std::nullopt}, nav, {});
    showAt(page, renders::desktop);
    // The object name belongs to the box around the field; the TapField that shows the date is a
    // child found by its type.
    auto* box = page.findChild<QWidget*>("date_engagement");
    ASSERT_TRUE(box);
    auto* field = box->findChild<TapField*>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "—");
    emit field->tapped();
    settlePosted();
    // The cast gives null both when no overlay is open and when another kind is on top, and the
    // assert stops the test in either case.
    auto* picker = qobject_cast<CalendarDialog*>(ModalOverlay::top(&page));
    ASSERT_TRUE(picker);
    // Selecting a day is not yet a choice: the click on OK below confirms it.
    picker->calendar()->setSelectedDate(QDate(2026, 12, 1));
    QPushButton* ok = nullptr;
    for (QPushButton* b : picker->findChildren<QPushButton*>())
        if (b->text() == "OK") ok = b;
    ASSERT_TRUE(ok);
    ok->click();
    settlePosted();
    // The date is checked in the state and in the field. The field puts the day first, so 1
    // December 2026 reads 01/12/2026, and a swap of day and month would show as 12/01/2026.
    EXPECT_EQ(page.state().date("date_engagement"), QDate(2026, 12, 1));
    EXPECT_EQ(field->text(), "01/12/2026");
}
