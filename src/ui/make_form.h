#pragma once

#include "ui/field_box.h"
#include "ui/form_state.h"
#include "ui/theme.h"

#include <QColor>
#include <QDate>
#include <QMargins>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QCompleter;
class QLineEdit;
class QPushButton;
class QWidget;
class CountryDetector;
class ToastCenter;
struct PhoneNumber;

// Feedback and form fields shared by every screen: toasts, the wait dialog, and fields that
// register in the screen's FormState under their name.
namespace MakeForm {

void errorMessage(ToastCenter& toasts, const QString& message, const QString& title);
void successMessage(ToastCenter& toasts, const QString& message, const QString& title);
void waitWidget(bool status = true);

// ---- Text fields

enum class TextMode { Money, Number, Decimal, Plain };

struct TextFieldOptions {
    int contentPadding = 10;
    QString currencyCode;
    bool decimal = false;
    QString initialValue;
    Qt::InputMethodHints keyboardType = Qt::ImhNone;
    int maxLine = 1;
    bool money = false;
    bool number = false;
    bool obscureText = false;
    std::function<void(const QString&)> onChanged;
    QMargins padding{10, 10, 10, 10};
    QString prefixIcon;
    bool readOnly = false;
    QString suffixIcon;
    std::function<QString(const QString&)> validator;
    // Form: borderless white, for a grey page; Module: bordered, for a white card or sheet.
    FieldBox::Look look = FieldBox::Look::Form;
};

TextMode textMode(const TextFieldOptions& o);
// A field has decimals in money mode with a cents currency.
bool hasDecimals(const TextFieldOptions& o);
QString initialText(const TextFieldOptions& o);
// What the form reports for the field's text.
QVariant transformText(const TextFieldOptions& o, const QString& text);

QWidget* textField(FormState& form, const QString& label, const QString& name, TextFieldOptions options = {});

// ---- Other fields

struct ComboItem {
    QVariant value;
    QString text;
};
struct ComboOptions {
    QVariant initialValue;
    std::function<void(const QVariant&)> onChanged;
    std::function<void()> onReset;
    QMargins padding{10, 10, 10, 10};
    QString prefixIcon;
    std::function<QString(const QVariant&)> validator;
    FieldBox::Look look = FieldBox::Look::Form;
    // Its layout gives the width (filters sharing a row): the entries are not measured for it,
    // the placeholder still is.
    bool widthFromLayout = false;
};
QWidget* comboBox(FormState& form, const QString& label, const QList<ComboItem>& items, const QString& name,
                  ComboOptions options = {});

// Value: a QVariantList of two QDates (start, end), or nothing.
struct DateRangeOptions {
    bool allowClear = false;
    QString clearIcon = QStringLiteral("clear");
    std::optional<QPair<QDate, QDate>> initialValue;
};
QWidget* datePicker(FormState& form, const QDate& first, const QString& label, const QDate& last, const QString& name,
                    std::function<void(const QVariant&)> onChanged, QMargins margin, const QString& prefixIcon,
                    DateRangeOptions options = {});

struct DateOptions {
    std::optional<QDate> initialValue;
    std::function<void(const QDate&)> onChanged;
    QMargins padding{10, 10, 10, 10};
    std::function<QString(const QVariant&)> validator;
};
QWidget* dateOnlyPicker(FormState& form, const QString& label, const QString& name, DateOptions options = {});

struct SwitchOptions {
    bool initialValue = false;
    std::function<void(bool)> onChanged;
    QMargins padding{10, 10, 10, 10};
    std::function<QString(const QVariant&)> validator;
};
QWidget* switchButton(FormState& form, const QString& label, const QString& name, SwitchOptions options = {});

// Multi-select chips, named "articles": the value is the list of the selected values.
QWidget* filterChip(FormState& form, const QList<ComboItem>& options);

// Type-ahead: the source gives suggestions for a text, rowText shows one.
struct AutocompleteSpec {
    QString label;
    std::function<QList<QVariant>(const QString&)> source;
    std::function<QString(const QVariant&)> rowText;
    std::function<void(const QVariant&)> onSelected;
    QString suffixIcon;
    bool hideWithKeyboard = true;
    // Focusing or tapping the field lists what the source gives for its text, an empty text
    // included: a short list to pick from before anything is typed.
    bool listOnFocus = false;
};
QWidget* autocomplete(AutocompleteSpec spec, QLineEdit** editOut = nullptr);

// The international phone field (see phone_field.h), its country from detector; it validates
// nothing itself.
struct PhoneOptions {
    QString initialValue;
    QMargins padding{10, 10, 10, 10};
    QString prefixIcon;
};
QWidget* phoneField(CountryDetector& detector, const QString& label, std::function<void(const ::PhoneNumber&)> onChanged,
                    PhoneOptions options = {});

// The shared field look on a line edit.
void formDecoration(QLineEdit* edit, const QString& label, int contentPadding = 10, bool phone = false,
                    const QString& prefixIcon = QString(), const QString& suffixIcon = QString());

struct ButtonOptions {
    QColor color = Theme::brand;
    int fontSize = 0;  // 0: the button's default size
    bool fullWidthButton = true;
    QMargins padding{10, 10, 10, 10};
    int size = 35;     // height
};
QWidget* successBtn(std::function<void()> onPressed, const QString& text, ButtonOptions options = {},
                    QPushButton** buttonOut = nullptr);

// Edit and delete icons, each shown to users who hold its right, checked again when pressed.
class ActionsIconsModel {
public:
    using Check = std::function<bool()>;
    // toasts: where a refusal shows.
    ActionsIconsModel(ToastCenter& toasts, Check canDelete, QString confirmMessage, Check canEdit,
                      std::function<void()> onDelete, std::function<void()> onEdit, bool confirmBeforeDelete = true);
    bool showEdit() const { return canEdit_ && canEdit_(); }
    bool showDelete() const { return canDelete_ && canDelete_(); }
    enum class Outcome { Ran, Refused, AskedConfirmation };
    Outcome pressEdit();
    Outcome pressDelete();

private:
    ToastCenter& toasts_;
    Check canDelete_, canEdit_;
    QString confirmMessage_;
    std::function<void()> onDelete_, onEdit_;
    bool confirm_;
};
QWidget* actionsIcons(std::shared_ptr<ActionsIconsModel> model, int iconSize = 22);

// Money readers (see foundation/money_field.h).
std::optional<qint64> parseMoneyFieldValue(const QString& text, const QString& currencyCode);
qint64 readMoneyFieldValue(const QVariant& value, const QString& currencyCode);
std::function<QString(const QString&)> moneyMinValidator(const QString& currencyCode);

}  // namespace MakeForm
