/*
 * Builds the date, switch, chip, phone and type-ahead fields. The date, switch and chip fields
 * register a value in the FormState and display what form.raw(name) holds: a pick, toggle or click
 * writes through setRaw, and rawChanged or wasReset brings the form's value back to the widget.
 * The phone and type-ahead fields take no form and report through their callbacks. The handlers of
 * the first group hold the form by reference, so it has to outlive their signals.
 */
#include "foundation/app_translations.h"
#include "ui/chip.h"
#include "ui/date_fields.h"
#include "ui/field_box.h"
#include "ui/flow_layout.h"
#include "ui/make_form.h"
#include "ui/phone_field.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QVBoxLayout>

namespace MakeForm {

namespace {
// Lists the suggestions when the field gets the focus or is tapped with the list closed.
class ListOnFocus : public QObject {
public:
    // The edit is the parent and deletes the filter, so nobody else has to own it.
    ListOnFocus(QLineEdit* edit, std::function<void()> list) : QObject(edit), edit_(edit), list_(std::move(list)) {}
    // The tap is watched besides the focus because tapping a field that already has the focus
    // brings no FocusIn, and a list closed earlier would stay closed. A tap while the popup is
    // open is left alone. Returning false lets the edit handle the event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool focus = event->type() == QEvent::FocusIn;
        const bool tap = event->type() == QEvent::MouseButtonRelease && edit_->completer() && !edit_->completer()->popup()->isVisible();
        if (watched == edit_ && (focus || tap)) list_();
        return false;
    }

private:
    QLineEdit* edit_;
    std::function<void()> list_;
};
QWidget* wrapped(QWidget* inner, const QMargins& padding) {
    auto* outer = new QWidget;
    auto* l = new QVBoxLayout(outer);
    l->setContentsMargins(padding);
    l->addWidget(inner);
    return outer;
}
void bindPickerErrors(FormState& form, const QString& name, FieldBox* box) {
    QObject::connect(&form, &FormState::errorChanged, box, [box, name](const QString& n, const QString& err) {
        if (n == name) box->setError(err);
    });
}
// Anything but a list of exactly two entries gives an empty text, which datePicker takes as no
// range chosen.
QString rangeText(const QVariant& v) {
    const QVariantList l = v.toList();
    if (l.size() != 2) return QString();
    return DateBounds::dayMonthYear(l[0].toDate()) + QStringLiteral("  →  ") + DateBounds::dayMonthYear(l[1].toDate());
}
}  // namespace

QWidget* datePicker(FormState& form, const QDate& first, const QString& label, const QDate& last, const QString& name,
                    std::function<void(const QVariant&)> onChanged, QMargins margin, const QString& prefixIcon,
                    DateRangeOptions o) {
    // Without an initial range this stays an invalid QVariant, whose toList() is empty, so the
    // field starts by showing its label.
    QVariant initial;
    if (o.initialValue) initial = QVariantList{o.initialValue->first, o.initialValue->second};
    form.registerField(name, {initial, {}, {}, {}});
    auto* field = new TapField(prefixIcon.isEmpty() ? QStringLiteral("date_range") : prefixIcon, false);
    field->setObjectName(name);
    // Reads the form afresh at each run. The label stands in while there is no range, and the
    // clear icon needs both allowClear and a range to clear.
    auto refresh = [field, &form, name, label, o] {
        const QString t = rangeText(form.raw(name));
        field->setText(t.isEmpty() ? label : t, t.isEmpty());
        field->setClearable(o.allowClear && !t.isEmpty(), o.clearIcon);
    };
    refresh();
    // The dialog and the clear icon only write to the form; this connection is what then updates
    // the field's text.
    QObject::connect(&form, &FormState::rawChanged, field, [refresh, name](const QString& n) {
        if (n == name) refresh();
    });
    QObject::connect(field, &TapField::tapped, field, [field, &form, name, first, last, onChanged] {
        const QVariantList cur = form.raw(name).toList();
        // The calendar starts from the beginning of the chosen range, or from today when there is
        // none.
        const QDate start = cur.size() == 2 ? cur[0].toDate() : QDate::currentDate();
        auto* dlg = new CalendarDialog(start, true, first, last, field);
        if (cur.size() == 2) dlg->setRange(cur[0].toDate(), cur[1].toDate());
        dlg->onPicked([&form, name, onChanged](const QVariant& v) {
            form.setRaw(name, v);
            if (onChanged) onChanged(v);
        });
        dlg->open();
    });
    // Clearing reports an invalid QVariant, so onChanged has to accept one besides a picked range.
    QObject::connect(field, &TapField::cleared, field, [&form, name, onChanged] {
        form.setRaw(name, QVariant());
        if (onChanged) onChanged(QVariant());
    });
    auto* box = new FieldBox(label, field);
    bindPickerErrors(form, name, box);
    return wrapped(box, margin);
}

QWidget* dateOnlyPicker(FormState& form, const QString& label, const QString& name, DateOptions o) {
    // A missing date is registered as an invalid QVariant; toDate() turns it into an invalid
    // QDate, for which refresh shows the label.
    form.registerField(name, {o.initialValue ? QVariant(*o.initialValue) : QVariant(), o.validator, {}, {}});
    auto* field = new TapField(QString(), false);
    field->setObjectName(name);
    auto refresh = [field, &form, name, label] {
        const QDate d = form.raw(name).toDate();
        field->setText(d.isValid() ? DateBounds::dayMonthYear(d) : label, !d.isValid());
    };
    refresh();
    QObject::connect(&form, &FormState::rawChanged, field, [refresh, name](const QString& n) {
        if (n == name) refresh();
    });
    QObject::connect(field, &TapField::tapped, field, [field, &form, name, cb = o.onChanged] {
        const QDate cur = form.raw(name).toDate();
        // The bounds are those of DateBounds, whereas datePicker takes its own from the caller. An
        // invalid stored date is passed on as nullopt, not as a date.
        auto* dlg = new CalendarDialog(DateBounds::openingDate(cur.isValid() ? std::optional<QDate>(cur) : std::nullopt,
                                                               QDate::currentDate()),
                                       false, DateBounds::first, DateBounds::last, field);
        dlg->onPicked([&form, name, cb](const QVariant& v) {
            // Converted to a QDate so that the form holds the same type as for the initial value.
            form.setRaw(name, v.toDate());
            if (cb) cb(v.toDate());
        });
        dlg->open();
    });
    auto* box = new FieldBox(label, field);
    bindPickerErrors(form, name, box);
    return wrapped(box, o.padding);
}

QWidget* switchButton(FormState& form, const QString& label, const QString& name, SwitchOptions o) {
    form.registerField(name, {o.initialValue, o.validator, {}, {}});
    auto* sw = new SwitchButton(label);
    sw->setObjectName(name);
    // Set before toggled is connected, so the start state does not call onChanged.
    sw->setChecked(form.raw(name).toBool());
    QObject::connect(sw, &SwitchButton::toggled, sw, [&form, name, cb = o.onChanged](bool on) {
        form.setRaw(name, on);
        if (cb) cb(on);
    });
    QObject::connect(&form, &FormState::wasReset, sw, [sw, &form, name] { sw->setChecked(form.raw(name).toBool()); });
    return wrapped(sw, o.padding);
}

QWidget* filterChip(FormState& form, const QList<ComboItem>& options) {
    const QString name = QStringLiteral("articles");
    form.registerField(name, {QVariantList(), {}, {}, {}});
    auto* host = new QWidget;
    auto* flow = new FlowLayout(host, 8, 8);
    const QVariantList selected = form.raw(name).toList();
    for (const ComboItem& it : options) {
        auto* chip = new Chip(it.text, selected.contains(it.value), host);
        QObject::connect(chip, &Chip::clicked, chip, [chip, &form, name, value = it.value] {
            // Read from the form at each click because the chips share one list. The values stand
            // in the order of the clicks, not of the options: clicking C, then A gives C, A, and
            // clicking C again leaves A.
            QVariantList cur = form.raw(name).toList();
            if (cur.contains(value)) cur.removeAll(value);
            else cur.append(value);
            chip->setSelected(cur.contains(value));
            form.setRaw(name, cur);
        });
        flow->addWidget(chip);
        // Follows changes to the list made outside this chip's own click handler.
        QObject::connect(&form, &FormState::rawChanged, chip, [chip, name, value = it.value](const QString& n, const QVariant& v) {
            if (n == name) chip->setSelected(v.toList().contains(value));
        });
    }
    auto* box = new FieldBox(AppTranslations::tr(QStringLiteral("articles")), host);
    return wrapped(box, QMargins(10, 10, 10, 10));
}

QWidget* phoneField(CountryDetector& detector, const QString& label, std::function<void(const PhoneNumber&)> onChanged,
                    PhoneOptions o) {
    return wrapped(new PhoneField(label, std::move(onChanged), o.initialValue, o.prefixIcon, detector), o.padding);
}

// Each edit asks spec.source for suggestions, shows their texts through the string model and keeps
// their values in current under the same row numbers. A choice in the popup comes back as a row
// number, which picks the value handed to onSelected.
QWidget* autocomplete(AutocompleteSpec spec, QLineEdit** editOut) {
    auto* edit = new QLineEdit;
    formDecoration(edit, spec.label, 10, false, QString(), spec.suffixIcon);
    auto* model = new QStringListModel(edit);
    auto* completer = new QCompleter(model, edit);
    // The source has already chosen what fits the text, so its rows are all shown, even those that
    // do not begin with it. This also keeps the popup's row numbers equal to those of current; a
    // filtered popup would number them differently.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->popup()->setObjectName(QStringLiteral("completerPopup"));
    edit->setCompleter(completer);
    // Shared by the two handlers below, which run after this call has returned. It has to be
    // replaced together with the model's rows.
    auto current = std::make_shared<QList<QVariant>>();
    const auto suggest = [edit, model, completer, current, spec](const QString& text) {
        *current = spec.source ? spec.source(text) : QList<QVariant>();
        QStringList rows;
        for (const QVariant& v : *current) rows << (spec.rowText ? spec.rowText(v) : v.toString());
        model->setStringList(rows);
        // The list stays hidden while it is empty.
        if (rows.isEmpty()) completer->popup()->hide();
        else if (edit->hasFocus()) completer->complete();
    };
    // textEdited leaves out changes made by code, so the completer writing the chosen text into
    // the field does not start another search.
    QObject::connect(edit, &QLineEdit::textEdited, edit, suggest);
    if (spec.listOnFocus) edit->installEventFilter(new ListOnFocus(edit, [edit, suggest] { suggest(edit->text()); }));
    QObject::connect(completer, QOverload<const QModelIndex&>::of(&QCompleter::activated), edit,
                     [current, spec](const QModelIndex& idx) {
                         // An invalid index has row -1 and is dropped, as is a row past the end of
                         // current.
                         if (idx.row() >= 0 && idx.row() < current->size() && spec.onSelected) spec.onSelected(current->at(idx.row()));
                     });
    if (editOut) *editOut = edit;
    auto* box = new FieldBox(spec.label, edit);
    return wrapped(box, QMargins(15, 10, 15, 4));
}

}  // namespace MakeForm
