/*
 * Covers the form kit from its state up to its widgets: field values and validation, text turned
 * into amounts and numbers, toasts, guarded edit and delete actions, the message box, and the
 * module screens' footer, filter panel and empty state. A FormState holds the values under their
 * keys, and the widgets made by MakeForm write into it, so most field tests type into the line
 * edit and read the result back from the form. Time is a fake clock's, and tests that read
 * formatted or translated text set the French locale first.
 */
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "ui/date_fields.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/module_page_ui.h"
#include "ui/toast_layer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>

#include <gtest/gtest.h>

using MakeForm::TextFieldOptions;

namespace {
// Typing as the keyboard does: key press events on the focused field.
void type(QWidget* w, const QString& text) {
    // One event per character, so a field's formatter runs after each of them, as it does when a
    // user types. The field takes the character from the event's text; only the blank is given its
    // real key code.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}
// Sends the press straight to the widget at a point in its own coordinates, without going through
// the window.
void tapAt(QWidget* w, QPoint pos) {
    QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}
}  // namespace

TEST(FormState, ReportsTransformedValuesAndKeepsThemAcrossRebuilds) {
    FormState form;
    // The transform gives the reported value, while the raw one stays the string "3". Returning
    // nullopt means "no result", not "no value".
    form.registerField("qty", {QString("3"), {}, [](const QVariant& v) -> std::optional<QVariant> {
                                   bool ok = false;
                                   const int n = v.toString().toInt(&ok);
                                   if (!ok) return std::nullopt;  // nothing: the raw value is reported
                                   return n;
                               }, {}});
    EXPECT_EQ(form.value().value("qty"), QVariant(3));
    form.setRaw("qty", QString("x"));
    EXPECT_EQ(form.value().value("qty"), QVariant(QString("x")));
    // Registering the same key again replaces the validator and drops the transform, but its
    // initial "9" is ignored because the field already holds "x".
    form.registerField("qty", {QString("9"), [](const QVariant& v) { return v.toString() == "x" ? QString("bad") : QString(); }, {}, {}});
    EXPECT_EQ(form.raw("qty"), QVariant(QString("x")));  // the rebuilt field keeps its value
    EXPECT_FALSE(form.validate());
    EXPECT_EQ(form.error("qty"), "bad");
    form.setRaw("qty", QString("4"));
    EXPECT_EQ(form.error("qty"), "");  // a change clears the error
    // Back to "3", the initial value of the first registration, not the "9" of the second.
    form.reset();
    EXPECT_EQ(form.raw("qty"), QVariant(QString("3")));
}

TEST(TextField, ModesTransformTheirText) {
    struct Case {
        const char* what;
        TextFieldOptions o;
        const char* text;
        QVariant expected;
    };
    // Options for an amount in the given currency, whose code decides how many decimals the text
    // is read with.
    auto money = [](const char* code) {
        TextFieldOptions o;
        o.money = true;
        o.currencyCode = code;
        return o;
    };
    TextFieldOptions number, decimal, plain, moneyNoCode;
    number.number = true;
    decimal.decimal = true;
    moneyNoCode.money = true;
    // Amounts are whole numbers of the currency's smallest unit: "1,10" in EUR is 110, while GNF
    // has no decimals and "1 500" is 1500. Empty or unreadable text gives zero rather than
    // nothing, as with "4,2" in a whole-number field or two commas in a decimal one. Plain text is
    // kept with its blanks.
    const Case cases[] = {
        {"EUR", money("EUR"), "1,10", QVariant(qint64(110))},
        {"EUR empty", money("EUR"), "", QVariant(qint64(0))},
        {"GNF", money("GNF"), "1\u202F500", QVariant(qint64(1500))},
        {"money without code", moneyNoCode, "110", QVariant(qint64(110))},
        {"money without code, letters", moneyNoCode, "abc", QVariant(qint64(0))},
        {"number", number, "42", QVariant(qint64(42))},
        {"number, not whole", number, "4,2", QVariant(qint64(0))},
        {"number empty", number, "", QVariant(qint64(0))},
        {"decimal", decimal, "8 600,5", QVariant(8600.5)},
        {"decimal unreadable", decimal, "1,234,5", QVariant(0.0)},
        {"plain", plain, " hello ", QVariant(QString(" hello "))},
    };
    for (const Case& c : cases) {
        const QVariant got = MakeForm::transformText(c.o, QString::fromUtf8(c.text));
        // Compared as text, so an int and a qint64 of the same value count as equal.
        EXPECT_EQ(got.toString(), c.expected.toString()) << c.what;
    }
}

TEST(TextField, MoneyFieldStartsFromStoredAmountAndReportsItUnchanged) {
    AppTranslations::setLocale("fr_FR");
    FormState form;
    TextFieldOptions o;
    o.money = true;
    o.currencyCode = "EUR";
    o.initialValue = "110";
    // The form is declared before the widget and so outlives it.
    std::unique_ptr<QWidget> w(MakeForm::textField(form, "Prix", "prix", o));
    auto* edit = w->findChild<QLineEdit*>("prix");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "1,10");
    EXPECT_EQ(form.value().value("prix").toLongLong(), 110);
    edit->clear();
    edit->setFocus();
    // Digits typed without a decimal mark fill up from the cents: "125" becomes 1,25 and is
    // reported as 125.
    type(edit, "125");
    EXPECT_EQ(edit->text(), "1,25");
    EXPECT_EQ(form.value().value("prix").toLongLong(), 125);
    type(edit, " ");
    EXPECT_EQ(edit->text(), "1,25");  // a typed blank is refused
    edit->clear();
    EXPECT_EQ(form.value().value("prix").toLongLong(), 0);

    // Without a currency code the amount is neither split into decimals nor formatted while
    // typing.
    TextFieldOptions noCode;
    noCode.money = true;
    noCode.initialValue = "110";
    std::unique_ptr<QWidget> w2(MakeForm::textField(form, "Total", "total", noCode));
    auto* e2 = w2->findChild<QLineEdit*>("total");
    EXPECT_EQ(e2->text(), "110");
    e2->setCursorPosition(3);
    type(e2, "a");  // no formatter: the text stays as typed
    EXPECT_EQ(e2->text(), "110a");
}

// A typed mark fixes where the decimals start, so "12.5" is twelve and a half and is reported as
// 1250, unlike bare digits, which fill up from the cents.
TEST(TextField, MoneyFieldTakesAPointOrACommaAsTheDecimalMark) {
    AppTranslations::setLocale("fr_FR");
    for (const char* typed : {"12.5", "12,5"}) {
        FormState form;
        TextFieldOptions o;
        o.money = true;
        o.currencyCode = "EUR";
        std::unique_ptr<QWidget> w(MakeForm::textField(form, "Prix", "prix", o));
        auto* edit = w->findChild<QLineEdit*>("prix");
        edit->setFocus();
        type(edit, typed);
        EXPECT_EQ(edit->text(), "12,5") << typed;
        EXPECT_EQ(form.value().value("prix").toLongLong(), 1250) << typed;
    }
    FormState form;
    TextFieldOptions gnf;
    gnf.money = true;
    gnf.currencyCode = "GNF";
    std::unique_ptr<QWidget> w(MakeForm::textField(form, "Prix", "prix_gnf", gnf));
    auto* edit = w->findChild<QLineEdit*>("prix_gnf");
    edit->setFocus();
    type(edit, "1.500");  // no decimals in GNF: the point is dropped as before
    EXPECT_EQ(edit->text(), "1\u202F500");
    EXPECT_EQ(form.value().value("prix_gnf").toLongLong(), 1500);
}

namespace {
// The clock comes first because members are built in order and the center is made from it.
struct Toasts {
    platform::FakeClock clock;
    ToastCenter center{clock};
};
}  // namespace

// Each toast has its own three seconds: the first is there at 2999 ms and gone at 3000, the
// second, shown at 1500, goes at 4500.
TEST(Toasts, LastThreeSecondsAndSizeToTheWindow) {
    Toasts t;
    MakeForm::errorMessage(t.center, "Échec", "Erreur");
    t.clock.advance(1500);
    MakeForm::successMessage(t.center, "Enregistré", "Succès");
    ASSERT_EQ(t.center.visible().size(), 2);
    EXPECT_EQ(t.center.visible()[0].kind, ToastCenter::Kind::Error);
    t.clock.advance(1499);
    EXPECT_EQ(t.center.visible().size(), 2);
    t.clock.advance(1);
    ASSERT_EQ(t.center.visible().size(), 1);
    EXPECT_EQ(t.center.visible()[0].title, "Succès");
    t.clock.advance(1500);
    EXPECT_TRUE(t.center.visible().isEmpty());
    // On a wide window a toast may take half the width, here 500 of 1000; otherwise it takes all
    // but the two side margins.
    EXPECT_EQ(ToastCenter::maxWidth(1000, true), 500);
    EXPECT_EQ(ToastCenter::maxWidth(390, false), 390 - 2 * ToastCenter::sideMargin);
    EXPECT_EQ(ToastCenter::background(ToastCenter::Kind::Error), QColor(0xF4, 0x43, 0x36));
    EXPECT_EQ(ToastCenter::background(ToastCenter::Kind::Success), QColor(0x4C, 0xAF, 0x50));
}

// The rights are functions and not fixed values, because they are asked twice: when the row is
// built, to choose its buttons, and again at each press.
TEST(ActionsIcons, ShowAndCheckEachRightAgainWhenPressed) {
    Toasts t;
    AppTranslations::setLocale("fr_FR");
    bool mayEdit = true, mayDelete = false;
    int edits = 0, deletes = 0;
    // Mind the order: the delete right and its question come before the edit right, and the delete
    // action before the edit one. The final false lets a delete run without a confirmation.
    auto model = std::make_shared<MakeForm::ActionsIconsModel>(t.center, [&] { return mayDelete; }, "Supprimer ?", [&] { return mayEdit; },
                                                               [&] { ++deletes; }, [&] { ++edits; }, false);
    std::unique_ptr<QWidget> row(MakeForm::actionsIcons(model));
    EXPECT_NE(row->findChild<QWidget*>("editAction"), nullptr);
    EXPECT_EQ(row->findChild<QWidget*>("deleteAction"), nullptr);
    // The edit button is already on screen, so only the check at the press can stop the action;
    // the user gets an error toast instead.
    mayEdit = false;  // withdrawn while the screen is open
    EXPECT_EQ(model->pressEdit(), MakeForm::ActionsIconsModel::Outcome::Refused);
    EXPECT_EQ(edits, 0);
    ASSERT_EQ(t.center.visible().size(), 1);
    EXPECT_EQ(t.center.visible()[0].message, "Vous n'avez pas la permission d'effectuer cette action.");
    EXPECT_EQ(t.center.visible()[0].title, "Erreur");
    // The row was built without a delete button, yet the model allows the delete, since it reads
    // the right as it stands now.
    mayDelete = true;
    EXPECT_EQ(model->pressDelete(), MakeForm::ActionsIconsModel::Outcome::Ran);  // no confirmation asked
    EXPECT_EQ(deletes, 1);
    std::unique_ptr<QWidget> none(MakeForm::actionsIcons(std::make_shared<MakeForm::ActionsIconsModel>(
        t.center, [] { return false; }, "", [] { return false; }, [] {}, [] {})));
    EXPECT_EQ(none->findChild<QWidget*>("editAction"), nullptr);
    EXPECT_EQ(none->findChild<QWidget*>("deleteAction"), nullptr);
}

TEST(MessageBox, ConfirmStaysOpenUntilItsActionClosesIt) {
    AppTranslations::setLocale("fr_FR");
    QWidget window;
    window.resize(400, 700);
    window.show();
    int confirms = 0;
    auto* d = MessageBox::confirm("Supprimer ?", [&] { ++confirms; }, "Confirmation", {}, &window);
    // Becomes null if closing the dialog deletes it, so the last check holds whether the dialog is
    // only closed or already gone.
    QPointer<MessageBoxDialog> guard(d);
    auto buttons = d->findChildren<QPushButton*>();
    // Asserted because the buttons are then reached by index, "Non" first and "Oui" second.
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), "Non");
    EXPECT_EQ(buttons[1]->text(), "Oui");
    tapAt(d, QPoint(2, 2));  // a tap outside does nothing
    EXPECT_TRUE(d->isOpen());
    // Confirming runs the action and leaves the box open; closing it is up to that action, which
    // here only counts.
    buttons[1]->click();
    EXPECT_EQ(confirms, 1);
    EXPECT_TRUE(d->isOpen());
    buttons[0]->click();
    EXPECT_FALSE(guard && guard->isOpen());
}

// The compact form starts strictly below 280, and an unknown height counts as tall enough. The
// year is written without padding, a missing date as a dash, and an opening date before the lower
// bound is moved up to it: May 2019 opens on 1 January 2020.
TEST(ModuleKit, EmptyStateCompactBelow280AndDateText) {
    EXPECT_TRUE(EmptyStateMetrics::forHeight(279).compact);
    EXPECT_EQ(EmptyStateMetrics::forHeight(279).iconSize, 32);
    EXPECT_FALSE(EmptyStateMetrics::forHeight(280).compact);
    EXPECT_EQ(EmptyStateMetrics::forHeight(280).iconSize, 44);
    EXPECT_EQ(EmptyStateMetrics::forHeight(std::nullopt).iconSize, 44);
    EXPECT_EQ(DateBounds::dayMonthYear(QDate(2026, 3, 5)), "05/03/2026");
    EXPECT_EQ(DateBounds::dayMonthYear(QDate(999, 1, 2)), "02/01/999");
    EXPECT_EQ(DateBounds::dayMonthYear(std::nullopt), "—");
    EXPECT_EQ(DateBounds::openingDate(std::nullopt, QDate(2026, 3, 5)), QDate(2026, 3, 5));
    EXPECT_EQ(DateBounds::openingDate(QDate(2019, 5, 1), QDate(2026, 3, 5)), QDate(2020, 1, 1));
}

// The third argument tells that a save is under way. Cancel is blocked as well as save, so a form
// cannot be left or sent twice meanwhile.
TEST(ModuleKit, SavingFooterIgnoresBothButtons) {
    int cancels = 0, saves = 0;
    std::unique_ptr<QWidget> f(ModuleFormFields::footer([&] { ++cancels; }, [&] { ++saves; }, true));
    for (auto* b : f->findChildren<QPushButton*>()) b->click();
    EXPECT_EQ(cancels + saves, 0);
    // The same counters go on from zero, as the first footer must have added nothing.
    std::unique_ptr<QWidget> g(ModuleFormFields::footer([&] { ++cancels; }, [&] { ++saves; }, false));
    for (auto* b : g->findChildren<QPushButton*>()) b->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(saves, 1);
}

// The gap belongs between the search field and the child, so it is there only with both: no items,
// then one, then three.
TEST(ModuleKit, FilterPanelWithoutSearchHasNoGap) {
    std::unique_ptr<QWidget> empty(ModulePageUi::filterPanel());
    EXPECT_EQ(empty->layout()->count(), 0);
    std::unique_ptr<QWidget> onlyChild(ModulePageUi::filterPanel(new QWidget));
    EXPECT_EQ(onlyChild->layout()->count(), 1);
    std::unique_ptr<QWidget> both(ModulePageUi::filterPanel(new QWidget, [](const QString&) {}));
    EXPECT_EQ(both->layout()->count(), 3);  // search, gap, child
}
