/*
 * Builds the text and drop-down fields, the main button and the edit and delete icons. Each field
 * factory first registers its name, start value and validator in the FormState, then fills its
 * widget from form.raw(name), so the order of these two steps matters. Typing or choosing goes to
 * the form through setRaw, a reset comes back to one-line fields and drop-downs through wasReset,
 * and errors reach the FieldBox around the field through errorChanged. The handlers hold the form
 * by reference, so it has to outlive the signals of its widgets.
 */
#include "ui/make_form.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/money_field.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/message_box_dialog.h"
#include "ui/money_input.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"
#include "ui/wait_overlay.h"

#include <QComboBox>
#include <QEvent>
#include <QStyleOptionComboBox>
#include <QtMath>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace MakeForm {

void errorMessage(ToastCenter& toasts, const QString& message, const QString& title) {
    toasts.show(ToastCenter::Kind::Error, title, message);
}
void successMessage(ToastCenter& toasts, const QString& message, const QString& title) {
    toasts.show(ToastCenter::Kind::Success, title, message);
}
void waitWidget(bool status) { WaitOverlay::setShown(status); }

namespace {
// A drop-down as wide as its placeholder asks, whatever its entries: its layout gives it its
// width. Measuring every entry, or switching the size policy (which builds the popup at once),
// is what a page of filters paid at each opening.
class LayoutWidthCombo : public QComboBox {
public:
    // Measured once from the placeholder's width and the font's height, then kept until a font or
    // style change empties it. The placeholder therefore has to be set before the first call. A
    // font height of 12.3 is rounded up to 13, raised to the minimum of 14 and given 2 more, so
    // the text height is 16 before the style adds its frame and arrow.
    QSize sizeHint() const override {
        if (!hint_.isValid()) {
            const QFontMetrics fm = fontMetrics();
            const QSize text(fm.boundingRect(placeholderText()).width(), qMax(qCeil(QFontMetricsF(fm).height()), 14) + 2);
            QStyleOptionComboBox opt;
            initStyleOption(&opt);
            hint_ = style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, this);
        }
        return hint_;
    }
    // Keeps a layout from squeezing the box below the width of its placeholder.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The cache is emptied before the base class reacts, so a size asked for during its handling
    // is measured with the new font or style.
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) hint_ = QSize();
        QComboBox::changeEvent(e);
    }

private:
    mutable QSize hint_;
};
}  // namespace

// The flags are ranked, not exclusive: money wins over number, and number over decimal. Options
// with both money and decimal set give Money.
TextMode textMode(const TextFieldOptions& o) {
    if (o.money) return TextMode::Money;
    if (o.number) return TextMode::Number;
    if (o.decimal) return TextMode::Decimal;
    return TextMode::Plain;
}

// An empty currency code gives false without asking Money, so a money field that has no currency
// counts as one without decimals.
bool hasDecimals(const TextFieldOptions& o) {
    return o.money && !o.currencyCode.isEmpty() && Money::currencyHasDecimals(o.currencyCode);
}

// Only money text is reformatted; in the other modes initialValue is shown as given, even when it
// is not a number.
QString initialText(const TextFieldOptions& o) {
    if (textMode(o) != TextMode::Money) return o.initialValue;
    return MoneyField::initialText(o.initialValue, o.currencyCode, !o.currencyCode.isEmpty() && hasDecimals(o));
}

// Gives a qint64 for Money and Number, a double for Decimal and the text itself for Plain. Text
// that cannot be read as its mode's number becomes 0, so the result does not tell a mistake from a
// typed zero; that is left to the validator. In Number mode " 42 " gives 42, while "4.2" and a
// number too large for 64 bits give 0.
QVariant transformText(const TextFieldOptions& o, const QString& text) {
    switch (textMode(o)) {
    case TextMode::Money:
        if (text.isEmpty()) return qint64(0);
        // Without a currency the text is read as a currency without decimals.
        return MoneyField::parse(text, o.currencyCode).value_or(0);
    case TextMode::Number: {
        if (text.isEmpty()) return qint64(0);
        bool ok = false;
        const qint64 n = text.trimmed().toLongLong(&ok);
        return ok ? n : qint64(0);  // not a whole number: 0, the screen's validator tells the user
    }
    case TextMode::Decimal: {
        const auto v = Money::parseTaux(docdb::Value(text));
        return v ? v->toDouble() : 0.0;
    }
    case TextMode::Plain:
        return text;
    }
    return text;
}

namespace {
// The padding becomes the margins of an outer widget's layout. That outer widget takes ownership
// of inner, so deleting it deletes the field as well.
QWidget* wrap(QWidget* inner, const QMargins& padding) {
    auto* outer = new QWidget;
    auto* l = new QVBoxLayout(outer);
    l->setContentsMargins(padding);
    l->addWidget(inner);
    return outer;
}

// The signal belongs to the whole form, so the box compares the name and ignores the errors of
// other fields. With box as the context, the connection ends when the box is destroyed.
void bindErrors(FormState& form, const QString& name, FieldBox* box) {
    QObject::connect(&form, &FormState::errorChanged, box, [box, name](const QString& n, const QString& err) {
        if (n == name) box->setError(err);
    });
}
}  // namespace

void formDecoration(QLineEdit* edit, const QString& label, int contentPadding, bool phone, const QString& prefixIcon,
                    const QString& suffixIcon) {
    Q_UNUSED(phone);  // the floating label is the FieldBox's; the phone variant omits it there
    FieldLook::decorate(edit, label, prefixIcon, suffixIcon, FieldBox::Look::Form, contentPadding);
}

// More than one line gives a QPlainTextEdit, otherwise a QLineEdit; the icons, obscureText,
// keyboardType and the formatting while typing apply to the QLineEdit alone. The options are
// copied into a shared pointer because the transform and the edit handlers run after this call has
// returned.
QWidget* textField(FormState& form, const QString& label, const QString& name, TextFieldOptions o) {
    const TextMode mode = textMode(o);
    const bool formatter = mode == TextMode::Money && !o.currencyCode.isEmpty();
    const int decimals = hasDecimals(o) ? 2 : 0;
    const QString start = initialText(o);
    auto opts = std::make_shared<TextFieldOptions>(o);
    // The validator is wrapped only if there is one: a lambda around an empty std::function would
    // look like a real validator and throw when called. A Plain field gets no transform, as its
    // text is already its value.
    form.registerField(name, {start,
                              o.validator ? FormState::Validator([v = o.validator](const QVariant& raw) { return v(raw.toString()); })
                                          : FormState::Validator(),
                              mode == TextMode::Plain ? FormState::Transform()
                                                      : FormState::Transform([opts](const QVariant& raw) -> std::optional<QVariant> {
                                                            return transformText(*opts, raw.toString());
                                                        }),
                              {}});
    QWidget* input = nullptr;
    if (o.maxLine > 1) {
        auto* edit = new QPlainTextEdit;
        // Filled before the handler is connected, so the start value does not call onChanged; the
        // one-line field below keeps the same order.
        edit->setPlainText(form.raw(name).toString());
        edit->setPlaceholderText(label);
        edit->setReadOnly(o.readOnly);
        // Room for maxLine lines plus the padding above and below: 3 lines of 18 pixels with a
        // padding of 10 give 54 + 20 + 4 = 78.
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * o.maxLine + 2 * o.contentPadding + 4);
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, &form, name, opts] {
            form.setRaw(name, edit->toPlainText());
            if (opts->onChanged) opts->onChanged(edit->toPlainText());
        });
        input = edit;
    } else {
        auto* edit = new QLineEdit;
        FieldLook::decorate(edit, label, o.prefixIcon, o.suffixIcon, o.look, o.contentPadding);
        edit->setText(form.raw(name).toString());
        edit->setReadOnly(o.readOnly);
        if (o.obscureText) edit->setEchoMode(QLineEdit::Password);
        Qt::InputMethodHints hints = o.keyboardType;
        // Added to the caller's own hints. They steer an on-screen keyboard but do not filter the
        // text, so transformText still has to cope with other characters.
        if (mode == TextMode::Money || mode == TextMode::Number) hints |= Qt::ImhDigitsOnly;
        if (mode == TextMode::Decimal) hints |= Qt::ImhFormattedNumbersOnly;
        edit->setInputMethodHints(hints);
        // The text last passed on to the form, kept on the widget so that the textChanged handler
        // can recognise a repeated signal.
        edit->setProperty("previousText", edit->text());
        if (formatter) MoneyInput::format(edit, decimals);
        // The formatter may rewrite the text inside textEdited, before the textChanged of the
        // typed text is delivered: read the field itself, not the signal's stale argument.
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, &form, name, opts](const QString&) {
            const QString t = edit->text();
            // When the formatter rewrites the text, two textChanged signals arrive while the field
            // already holds the final text; the first is passed on and the second stops here, so
            // onChanged runs once. The form's value has to match too: if it differs, the text is
            // passed on even though it was seen before.
            if (edit->property("previousText").toString() == t && form.raw(name).toString() == t) return;
            edit->setProperty("previousText", t);
            form.setRaw(name, t);
            if (opts->onChanged) opts->onChanged(t);
        });
        // A reset that alters the text fires textChanged, so it also runs the handler above and
        // with it onChanged.
        QObject::connect(&form, &FormState::wasReset, edit, [edit, &form, name] { edit->setText(form.raw(name).toString()); });
        input = edit;
    }
    input->setObjectName(name);
    auto* box = new FieldBox(label, input, o.look);
    // The several-line field's own bordered look (the box's covers one-line fields).
    if (o.maxLine > 1 && o.look == FieldBox::Look::Module) Theme::setLook(input, "paleText");
    bindErrors(form, name, box);
    return wrap(box, o.padding);
}

QWidget* comboBox(FormState& form, const QString& label, const QList<ComboItem>& items, const QString& name, ComboOptions o) {
    form.registerField(name, {o.initialValue, o.validator, {}, o.onReset});
    QComboBox* combo = o.widthFromLayout ? new LayoutWidthCombo : new QComboBox;
    combo->setObjectName(name);
    combo->setPlaceholderText(label);
    for (const ComboItem& it : items) combo->addItem(it.text, it.value);
    // A combo draws the icon of its current entry, so the prefix icon is put on each entry to stay
    // in view whichever is chosen.
    if (!o.prefixIcon.isEmpty())
        for (int i = 0; i < combo->count(); ++i) combo->setItemIcon(i, Icons::icon(o.prefixIcon, Theme::slate, 20));
    // The entry is found by its value, not its text. When no entry matches, findData gives -1,
    // which leaves nothing selected and shows the placeholder.
    combo->setCurrentIndex(combo->findData(form.raw(name)));
    combo->setCursor(Qt::PointingHandCursor);
    combo->setFocusPolicy(Qt::StrongFocus);  // taking focus first moves it away from any text field
    // activated fires for the user's choices only, so the setCurrentIndex calls here and on reset
    // do not write to the form or call onChanged. It also fires when the current entry is picked
    // again.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, &form, name, cb = o.onChanged](int i) {
        form.setRaw(name, combo->itemData(i));
        if (cb) cb(combo->itemData(i));
    });
    QObject::connect(&form, &FormState::wasReset, combo, [combo, &form, name] { combo->setCurrentIndex(combo->findData(form.raw(name))); });
    auto* box = new FieldBox(label, combo, o.look);
    bindErrors(form, name, box);
    return wrap(box, o.padding);
}

// The button has a fixed height and either fills the row or keeps its own width at the left. The
// returned widget is the padded wrapper, so a caller who needs the button itself, to disable it
// for instance, gets it through out.
QWidget* successBtn(std::function<void()> onPressed, const QString& text, ButtonOptions o, QPushButton** out) {
    auto* b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    // A factor of 115 divides the colour's brightness by 1.15, so a value of 230 becomes 200.
    const QColor pressed = o.color.darker(115);
    // The colour, height and type size are the caller's, so this one sheet is built for them.
    b->setStyleSheet(Theme::sheet(QStringLiteral("QPushButton{background:%1;color:@onBrand;border:none;border-radius:@r.small;min-height:%2px;"
                                                 "max-height:%2px;font-weight:@w.bold;%3}QPushButton:pressed{background:%4;}"
                                                 "QPushButton:disabled{background:%5;}"))
                         .arg(Theme::css(o.color))
                         .arg(o.size)
                         .arg(o.fontSize > 0 ? QStringLiteral("font-size:%1px;").arg(o.fontSize) : QString())
                         .arg(Theme::css(pressed), Theme::css(Theme::alpha(o.color, 0.5))));
    b->setSizePolicy(o.fullWidthButton ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    QObject::connect(b, &QPushButton::clicked, b, [cb = std::move(onPressed)] {
        if (cb) cb();
    });
    if (out) *out = b;
    auto* outer = wrap(b, o.padding);
    if (!o.fullWidthButton) outer->layout()->setAlignment(b, Qt::AlignLeft);
    return outer;
}

// toasts is kept by reference and has to outlive the model.
ActionsIconsModel::ActionsIconsModel(ToastCenter& toasts, Check canDelete, QString confirmMessage, Check canEdit,
                                     std::function<void()> onDelete, std::function<void()> onEdit, bool confirmBeforeDelete)
    : toasts_(toasts), canDelete_(std::move(canDelete)), canEdit_(std::move(canEdit)), confirmMessage_(std::move(confirmMessage)),
      onDelete_(std::move(onDelete)), onEdit_(std::move(onEdit)), confirm_(confirmBeforeDelete) {}

namespace {
void refuse(ToastCenter& toasts) {
    errorMessage(toasts, AppTranslations::tr(QStringLiteral("action_not_permitted")), QStringLiteral("Erreur"));
}
}  // namespace

// A missing check counts as no right and is refused, whereas a missing onEdit still gives Ran.
ActionsIconsModel::Outcome ActionsIconsModel::pressEdit() {
    if (!showEdit()) {
        refuse(toasts_);
        return Outcome::Refused;
    }
    if (onEdit_) onEdit_();
    return Outcome::Ran;
}

// Ran means the deletion callback was called directly, if there is one. AskedConfirmation says
// only that the question was put; whether onDelete_ runs then depends on the answer.
ActionsIconsModel::Outcome ActionsIconsModel::pressDelete() {
    if (!showDelete()) {
        refuse(toasts_);
        return Outcome::Refused;
    }
    if (!confirm_) {
        if (onDelete_) onDelete_();
        return Outcome::Ran;
    }
    MessageBox::confirm(confirmMessage_, onDelete_, QStringLiteral("Confirmation"));
    return Outcome::AskedConfirmation;
}

// The rights are read once here to decide which icons exist, so a right granted later needs a new
// row to show its icon. The click handlers share ownership of the model, which keeps it alive as
// long as the buttons.
QWidget* actionsIcons(std::shared_ptr<ActionsIconsModel> model, int iconSize) {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addStretch(1);
    auto make = [&](const QString& icon, const QColor& color, const QString& obj, std::function<void()> press) {
        auto* b = new QToolButton(row);
        b->setObjectName(obj);
        b->setProperty("look", QStringLiteral("icon"));
        b->setIcon(Icons::icon(icon, color, iconSize));
        b->setIconSize(QSize(iconSize, iconSize));
        // Leaves 6 pixels around the icon on each side: an icon of 22 sits in a button of 34.
        b->setFixedSize(iconSize + 12, iconSize + 12);
        b->setCursor(Qt::PointingHandCursor);
        QObject::connect(b, &QToolButton::clicked, b, std::move(press));
        l->addWidget(b);
    };
    if (model->showEdit()) make(QStringLiteral("edit"), Theme::brand, QStringLiteral("editAction"), [model] { model->pressEdit(); });
    if (model->showDelete())
        make(QStringLiteral("delete"), Theme::errorRed, QStringLiteral("deleteAction"), [model] { model->pressDelete(); });
    row->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return row;
}

// An empty result keeps unreadable text apart from zero, a difference transformText drops.
std::optional<qint64> parseMoneyFieldValue(const QString& text, const QString& code) { return MoneyField::parse(text, code); }
qint64 readMoneyFieldValue(const QVariant& value, const QString& code) { return MoneyField::read(value, code); }
std::function<QString(const QString&)> moneyMinValidator(const QString& code) { return MoneyField::minValidator(code); }

}  // namespace MakeForm
