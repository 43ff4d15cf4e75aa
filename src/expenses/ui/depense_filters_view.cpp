/*
 * Builds the grid of filter fields for one window layout and ties them to the page's state: an
 * edit goes straight into the state, and sync() carries the state's values back into the fields.
 * The layout is fixed at construction, so another layout needs a new view. Controls that the
 * layout leaves out stay null or missing from the picker map, and sync() skips them. The search
 * and the pickers talk to the state directly, while the kind and period fields also live in a
 * FormState.
 */
#include "expenses/ui/depense_filters_view.h"

#include "expenses/depense_keys.h"
#include "foundation/app_translations.h"
#include "ui/field_box.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kKindField = QStringLiteral("transactionType");
const QString kDateField = QStringLiteral("dateRange");
const QDate kFirstDay(2023, 1, 1);
const QDate kLastDay(2100, 1, 1);
// The type-ahead fields' own margins.
const QMargins kFieldMargins(15, 10, 15, 4);
}  // namespace

DepenseFiltersView::DepenseFiltersView(DepensePageState& state, DepensePageState::Layout layout, QWidget* parent)
    : QWidget(parent), state_(state), form_(new FormState(this)) {
    setObjectName(QStringLiteral("depenseFilters"));
    using L = DepensePageState::Layout;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    // A control is created in the case that shows it and nowhere else, which is what leaves kind_
    // and period_ null outside the wide layout.
    switch (layout) {
    case L::phone:
        grid->addWidget(searchControl(), 0, 0);
        grid->addWidget(picker(Picker::user, T("search_by_user")), 1, 0);
        grid->addWidget(picker(Picker::type, T("search_by_type")), 2, 0);
        break;
    case L::compact:
        grid->addWidget(searchControl(), 0, 0);
        grid->addWidget(picker(Picker::user, T("search_by_user")), 0, 1);
        grid->addWidget(picker(Picker::type, T("search_by_type")), 1, 0, 1, 2);
        break;
    case L::wide:
        grid->addWidget(searchControl(), 0, 0);
        grid->addWidget(periodControl(), 0, 1);
        grid->addWidget(picker(Picker::user, T("search_by_user")), 0, 2);
        grid->addWidget(picker(Picker::type, T("search_by_type")), 0, 3);
        grid->addWidget(picker(Picker::category, T("search_by_category")), 1, 0);
        grid->addWidget(picker(Picker::product, T("search_by_product")), 1, 1);
        grid->addWidget(kindControl(), 1, 2);
        for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
        break;
    }
    // The view can be built while filters are already set, for instance after a change of layout,
    // so the new fields are filled from the state at once.
    sync();
}

DepenseFiltersView::~DepenseFiltersView() = default;

QLineEdit* DepenseFiltersView::pickerField(Picker picker) const {
    const auto it = pickers_.find(picker);
    return it == pickers_.end() ? nullptr : it->second;
}

QWidget* DepenseFiltersView::searchControl() {
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("terme"));
    QAction* clear = search_->addAction(Icons::icon(QStringLiteral("close"), Theme::slate, 18), QLineEdit::LeadingPosition);
    // Clearing goes through the line edit, so the textChanged connection below tells the state
    // about the empty search too.
    connect(clear, &QAction::triggered, search_, &QLineEdit::clear);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) { state_.setSearch(t); });
    // The pickers' look, so that the card's fields line up.
    MakeForm::formDecoration(search_, T("search_by_reference"));
    auto* outer = new QWidget;
    auto* l = new QVBoxLayout(outer);
    l->setContentsMargins(kFieldMargins);
    l->addWidget(new FieldBox(T("search_by_reference"), search_));
    return outer;
}

// Builds one type-ahead field whose three callbacks share a vector of suggestions. The source
// refills it and hands out indexes into it: three suggestions give 0, 1 and 2, and choosing 1
// reads shown->at(1). The shared pointer keeps the vector alive after this method returns.
QWidget* DepenseFiltersView::picker(Picker which, const QString& label) {
    auto shown = std::make_shared<std::vector<DepensePageState::Suggestion>>();
    MakeForm::AutocompleteSpec spec;
    spec.label = label;
    spec.source = [this, which, shown](const QString& typed) {
        *shown = state_.suggestions(which, typed);
        QList<QVariant> out;
        for (size_t i = 0; i < shown->size(); ++i) out << QVariant(int(i));
        return out;
    };
    spec.rowText = [shown](const QVariant& v) {
        const auto& s = shown->at(size_t(v.toInt()));
        // The name, and the detail under it.
        return s.subtitle.isEmpty() ? s.text : s.text + QLatin1Char('\n') + s.subtitle;
    };
    spec.onSelected = [this, which, shown](const QVariant& v) {
        // Copied out of the shared vector, so the choice stays whole even if the list is refilled
        // while the state handles it.
        const DepensePageState::Suggestion chosen = shown->at(size_t(v.toInt()));
        state_.select(which, chosen);
        // The completer writes its line into the field after telling the choice.
        QTimer::singleShot(0, this, [this] { sync(); });
    };
    QLineEdit* edit = nullptr;
    QWidget* field = MakeForm::autocomplete(spec, &edit);
    edit->setObjectName(QStringLiteral("picker_%1").arg(int(which)));
    // Rows of one line (a name) and of several (a name and its detail) share the box.
    if (auto* popup = qobject_cast<QListView*>(edit->completer()->popup())) {
        popup->setUniformItemSizes(false);
        popup->setWordWrap(true);
    }
    QAction* clear = edit->addAction(Icons::icon(QStringLiteral("close"), Theme::slate, 18), QLineEdit::LeadingPosition);
    connect(clear, &QAction::triggered, this, [this, which] {
        // Emptying the text alone would leave the chosen suggestion in force, so the filter is
        // dropped in the state and sync() then shows the result.
        state_.clearPicker(which);
        sync();
    });
    pickers_[which] = edit;
    return field;
}

// The entries' data are the state's own transactionType values, with the empty string for both
// kinds, so sync() can find the entry to show by its data.
QWidget* DepenseFiltersView::kindControl() {
    namespace TT = DepenseKeys::TransactionTypes;
    MakeForm::ComboOptions o;
    o.initialValue = state_.filters().transactionType;
    o.onChanged = [this](const QVariant& v) { state_.setTransactionType(v.toString()); };
    o.padding = kFieldMargins;
    QWidget* w = MakeForm::comboBox(*form_, T("type"),
                                    {{QString(), T("all_types")}, {TT::sortie, T("expenses_out")}, {TT::entree, T("money_in")}},
                                    kKindField, o);
    // The form returns a wrapping widget, so the drop-down itself is looked up by its field name.
    kind_ = w->findChild<QComboBox*>(kKindField);
    return w;
}

QWidget* DepenseFiltersView::periodControl() {
    MakeForm::DateRangeOptions o;
    o.allowClear = true;
    // Clearing the field leaves the period as it was.
    period_ = MakeForm::datePicker(
        *form_, kFirstDay, T("filter_by_date"), kLastDay, kDateField,
        [this](const QVariant& v) {
            // A value counts as a period when it is a list of exactly two, first day then last;
            // for other lengths the state is not called.
            const QVariantList range = v.toList();
            if (range.size() == 2) state_.setPeriod(range[0].toDate(), range[1].toDate());
        },
        kFieldMargins, QStringLiteral("date_range"), o);
    return period_;
}

// Texts are written when they differ, which leaves the cursor alone in a field that already
// matches. Text typed into a picker without choosing a suggestion does differ, and is replaced by
// the state's text.
void DepenseFiltersView::sync() {
    for (const auto& [which, edit] : pickers_)
        if (edit->text() != state_.pickerText(which)) edit->setText(state_.pickerText(which));
    if (search_ && search_->text() != state_.filters().search) {
        // Without the blocker, setText would emit textChanged and send the state's own search back
        // to it through setSearch.
        const QSignalBlocker quiet(search_);
        search_->setText(state_.filters().search);
    }
    if (kind_) kind_->setCurrentIndex(kind_->findData(state_.filters().transactionType));
    // The field follows the period however it moved (the bar's day buttons too).
    if (period_ && state_.periodMoved()) {
        const auto [first, last] = state_.days();
        const QVariant shown = QVariantList{first, last};
        // Comparing first avoids setting again a period that the field already holds.
        if (form_->raw(kDateField) != shown) form_->setRaw(kDateField, shown);
    }
}
