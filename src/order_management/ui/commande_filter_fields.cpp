/*
 * Builds the controls that edit the order filters: a text field with suggestions for records
 * picked by id, and a drop-down for fixed values. Neither control writes the filters itself;
 * picker passes an edit to its apply callback, and choice reports the stored value, or nothing
 * when cleared, to onChoose. The text typed in a picker lives in the shared OrderFilterPickers, so
 * a rebuilt field starts from it and fields of the same kind follow each other. The remaining
 * functions prepare value and label pairs for choice.
 */
#include "order_management/ui/commande_filter_fields.h"

#include "foundation/app_translations.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/theme.h"
#include "orders/paiement_labels.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace CommandeFilterFields {

namespace {
// Stored form of a yes; yesNoChoices and yesNoValue must both use it, since the drop-down finds
// its current entry by comparing these strings.
const QString yes = QStringLiteral("true");

// Runs its action when the watched field takes the focus (the action itself runs once).
class FirstFocus : public QObject {
public:
    // Made a child of the watched widget, so it is deleted along with it and the creator need not
    // keep the pointer.
    FirstFocus(QWidget* watched, std::function<void()> action) : QObject(watched), action_(std::move(action)) {
        watched->installEventFilter(this);
    }
    // The action is called at every focus, so it has to tolerate repeated calls. The event is
    // passed on, leaving the field's own focus handling intact.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusIn && action_) action_();
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> action_;
};
const QString no = QStringLiteral("false");
}  // namespace

// The callbacks keep a reference to the state's pickers, so the state must outlive the returned
// field. Typing changes just the remembered text; the filter moves when a suggestion is selected
// or the clear icon is pressed.
QWidget* picker(CommandePageState& state, OrderFilterPickers::Kind kind, const QString& label, bool dense,
                std::function<void(const std::function<void(OrderFilters&)>&)> apply) {
    using Kind = OrderFilterPickers::Kind;
    OrderFilterPickers& pickers = state.pickers();
    const auto setId = [kind](OrderFilters& f, const QString& id) {
        if (kind == Kind::client) f.client = id;
        else if (kind == Kind::caissier) f.caissier = id;
        else f.produit = id;
    };
    MakeForm::AutocompleteSpec spec;
    spec.label = label;
    // Each suggestion travels as a two-item list, id first and label second; rowText and
    // onSelected below rely on that order.
    spec.source = [&pickers, kind](const QString& text) {
        QList<QVariant> out;
        for (const OrderFilterPickers::Choice& c : pickers.suggestions(kind, text)) out << QVariant(QStringList{c.id, c.label});
        return out;
    };
    spec.rowText = [](const QVariant& v) { return v.toStringList().value(1); };
    spec.onSelected = [&pickers, kind, apply, setId](const QVariant& v) {
        const QStringList c = v.toStringList();
        pickers.setText(kind, c.value(1));
        // The edit handed to apply refers to local variables, so apply has to run it before
        // returning and must not store it for later.
        apply([&](OrderFilters& f) { setId(f, c.value(0)); });
    };
    QLineEdit* edit = nullptr;
    QWidget* field = MakeForm::autocomplete(spec, &edit);
    // The clear icon stands in front of the text.
    QAction* clear = edit->addAction(Icons::icon(QStringLiteral("clear"), Theme::slate, 18), QLineEdit::LeadingPosition);
    clear->setToolTip(AppTranslations::tr(QStringLiteral("clear")));
    QObject::connect(clear, &QAction::triggered, edit, [edit, &pickers, kind, apply, setId] {
        // Closes any open suggestion list, which would otherwise stay up with rows matching the
        // text being cleared.
        if (QCompleter* c = edit->completer()) c->popup()->hide();
        pickers.setText(kind, QString());
        apply([&](OrderFilters& f) { setId(f, QString()); });
    });
    new FirstFocus(edit, [&pickers, kind] { pickers.ensureLoaded(kind); });
    // Aligned with the drop-downs beside it; the toolbar's shows its label as the placeholder only.
    if (field->layout()) field->layout()->setContentsMargins(0, 0, 0, 0);
    if (auto* box = field->findChild<FieldBox*>(); box && dense) box->setLabelShown(false);
    // Indexed by the numeric value of kind, so the names must follow the order of the enumerators.
    // The first one gives "clientPicker" for the field and "clientPickerEdit" for its line edit.
    const char* names[] = {"clientPicker", "caissierPicker", "produitPicker"};
    field->setObjectName(QString::fromLatin1(names[int(kind)]));
    edit->setObjectName(field->objectName() + QStringLiteral("Edit"));
    edit->setText(pickers.text(kind));
    // Beside the drop-downs of the same sheet or row, the same pale bordered box.
    edit->setProperty("look", QStringLiteral("module"));
    QPointer<QLineEdit> guard(edit);
    // The chosen text outlives the field: typing shows what is typed, a choice or a clear all-over.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&pickers, kind](const QString& t) { pickers.setText(kind, t); });
    // Follows text set elsewhere for the same kind. The comparison skips text the field already
    // holds, because setText would throw the cursor to the end while the user types in the middle;
    // setText does not emit textEdited either, so the update does not echo back.
    QObject::connect(&pickers, &OrderFilterPickers::textChanged, edit, [guard, &pickers, kind](OrderFilterPickers::Kind k) {
        if (guard && k == kind && guard->text() != pickers.text(kind)) guard->setText(pickers.text(kind));
    });
    return field;
}

// The current value is read once, while the control is built; from then on the combo box and the
// clear icon track the user's own actions.
QWidget* choice(const QString& objectName, const QString& label, const Choices& choices, const std::optional<QString>& current,
                std::function<void(std::optional<QString>)> onChoose) {
    auto* holder = new QWidget;
    holder->setObjectName(objectName);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* combo = new QComboBox;
    combo->setObjectName(objectName + QStringLiteral("Combo"));
    combo->setPlaceholderText(label);
    combo->setToolTip(label);
    combo->setMinimumHeight(44);
    combo->setProperty("look", QStringLiteral("module"));
    combo->setCursor(Qt::PointingHandCursor);
    for (const auto& [value, text] : choices) combo->addItem(text, value);
    // Looks the entry up by stored value, not label. With no current value, or one missing from
    // the choices, the index is -1 and the placeholder shows the label.
    combo->setCurrentIndex(current ? combo->findData(*current) : -1);
    auto* clear = new QToolButton;
    clear->setObjectName(objectName + QStringLiteral("Clear"));
    clear->setIcon(Icons::icon(QStringLiteral("clear"), Theme::slate, 18));
    clear->setToolTip(AppTranslations::tr(QStringLiteral("clear")));
    clear->setAutoRaise(true);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setVisible(current.has_value());
    row->addWidget(combo, 1);
    row->addWidget(clear);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so clearing
    // below does not report a second value.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, clear, onChoose](int i) {
        clear->show();
        onChoose(combo->itemData(i).toString());
    });
    QObject::connect(clear, &QToolButton::clicked, combo, [combo, clear, onChoose] {
        combo->setCurrentIndex(-1);
        clear->hide();
        // An empty optional means no filter, distinct from the stored "false" of a yes/no choice.
        onChoose(std::nullopt);
    });
    return holder;
}

// Keeps the stored method as the value and shows the label PaiementLabels gives for it, so a
// translated label never reaches the filter.
Choices methodeChoices() {
    Choices out;
    for (const QString& m : CommandePageState::methodes()) out.emplace_back(m, PaiementLabels::methodLabel(m));
    return out;
}

Choices statutExpeditionChoices() {
    Choices out;
    for (const QString& s : BoutiqueCargo::statuts()) out.emplace_back(s, BoutiqueCargo::statutExpeditionLabel(s));
    return out;
}

Choices statutPressingChoices() {
    Choices out;
    for (const QString& s : BoutiquePressing::statuts()) out.emplace_back(s, BoutiquePressing::statutPressingLabel(s));
    return out;
}

// The caller supplies the translation keys, so different filters can word their answers
// differently while storing the same two values.
Choices yesNoChoices(const QString& yesKey, const QString& noKey) {
    return {{yes, AppTranslations::tr(yesKey)}, {no, AppTranslations::tr(noKey)}};
}

// Converts a filter's flag into the current argument of choice: unset stays unset and shows the
// placeholder, while false becomes "false" and selects the second entry of yesNoChoices.
std::optional<QString> yesNoValue(const std::optional<bool>& value) {
    if (!value) return std::nullopt;
    return *value ? yes : no;
}

}  // namespace CommandeFilterFields
