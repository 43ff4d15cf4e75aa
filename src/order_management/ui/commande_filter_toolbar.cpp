/*
 * Lays out the desktop's row of filter controls and ties it to the page state in both directions.
 * A control's callback writes straight to state_.filters(), and refresh() brings the controls back
 * in line with the filters after a change made elsewhere. refresh() compares before it writes, so
 * a control that already agrees is left alone. The constructor ends with refresh(), so the first
 * display follows the same path as later ones and needs all the controls to exist by then.
 */
#include "order_management/ui/commande_filter_toolbar.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "order_management/commande_page_state.h"
#include "order_management/ui/commande_filter_fields.h"
#include "orders/order_list_filter_state.h"
#include "ui/field_box.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int kGap = 8;

// A control inside its share of the row, at least the row's height: the kit's fields keep the
// height their padding asks.
QWidget* slot(QWidget* control) {
    // The holder starts without a parent; adding it to the row hands it over, and the control with
    // it. As for the height, a control whose minimum hint is 36 is raised to 44, while one that
    // asks for 52 keeps 52.
    auto* holder = new QWidget;
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(control);
    // Raised to the row's height only: a minimum set on a wrapper would squeeze its label.
    if (control->minimumSizeHint().height() < CommandeFilterToolbar::controlHeight)
        control->setMinimumHeight(CommandeFilterToolbar::controlHeight);
    return holder;
}
}  // namespace

// The period found at construction is remembered before a control can change it: refresh()
// measures against it whether the period has moved.
CommandeFilterToolbar::CommandeFilterToolbar(CommandePageState& state, std::function<void()> openSheet, QWidget* parent)
    : QWidget(parent), state_(state), form_(new FormState(this)), initialPeriod_(state.filters().period()) {
    setObjectName(QStringLiteral("ordersToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("toolbarSearch"));
    search_->setPlaceholderText(T("search_by_order_number"));
    search_->addAction(Icons::icon(QStringLiteral("search"), Theme::brand, 20), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    search_->setProperty("look", QStringLiteral("module"));
    // textChanged also fires when the code sets the text, not just on typing, which is why
    // refresh() blocks the signal around its own setText.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) {
        // An emptied box searches nothing, unlike the phone's.
        state_.filters().update([t](OrderFilters& f) { f.terme = t.isEmpty() ? QString() : t; });
    });
    row->addWidget(slot(search_), 3);

    MakeForm::DateRangeOptions range;
    range.allowClear = true;
    // The range lives in form_ under "toolbar_dates". refresh() reads and writes that same key, so
    // the two must change together.
    QWidget* dates = MakeForm::datePicker(
        *form_, QDate(2023, 1, 1), T("filter_by_date"), QDate(2100, 1, 1), QStringLiteral("toolbar_dates"),
        [this](const QVariant& v) {
            // A chosen range arrives as a list of two dates. A value that is not a list converts
            // to an empty one, so its size of 0 leads to the reset branch.
            const QVariantList l = v.toList();
            if (l.size() == 2) state_.filters().setPeriod(OrderListFilterState::DayRange{l[0].toDate(), l[1].toDate()});
            else state_.filters().resetPeriodToToday();  // cleared: today, not every date
        },
        QMargins(0, 0, 0, 0), QStringLiteral("date_range"), range);
    // In a row of boxes the label stands inside the box, as its placeholder.
    if (auto* box = dates->findChild<FieldBox*>()) box->setLabelShown(false);
    row->addWidget(slot(dates), 2);

    const auto direct = [this](const std::function<void(OrderFilters&)>& change) { state_.filters().update(change); };
    row->addWidget(slot(CommandeFilterFields::picker(state_, OrderFilterPickers::Kind::client, T("search_by_client"), true, direct)), 2);
    row->addWidget(slot(CommandeFilterFields::picker(state_, OrderFilterPickers::Kind::caissier, T("search_by_cashier"), true, direct)), 2);
    // A fixed place in the row for the payment field, which gets replaced over time: the new one
    // lands here and not at the row's end. It must exist before rebuildMethode() runs.
    methodeSlot_ = new QWidget;
    auto* ml = new QVBoxLayout(methodeSlot_);
    ml->setContentsMargins(0, 0, 0, 0);

    row->addWidget(methodeSlot_, 2);
    rebuildMethode();

    filter_ = new QPushButton(Icons::icon(QStringLiteral("filter_list"), Theme::onBrand, 20), T("filter"));
    filter_->setObjectName(QStringLiteral("toolbarFilter"));
    filter_->setCursor(Qt::PointingHandCursor);
    filter_->setMinimumHeight(controlHeight);
    // The function is moved into the connection, so the parameter can't be used after this line.
    // It is called without a test and must therefore hold something callable.
    connect(filter_, &QPushButton::clicked, this, [openSheet = std::move(openSheet)] { openSheet(); });
    row->addWidget(filter_);

    freeInvoice_ = new QPushButton(T("free_invoice_caisse"));
    freeInvoice_->setObjectName(QStringLiteral("toolbarFreeInvoice"));
    freeInvoice_->setCursor(Qt::PointingHandCursor);
    freeInvoice_->setMinimumHeight(controlHeight);
    Theme::setLook(freeInvoice_, "primary");
    connect(freeInvoice_, &QPushButton::clicked, this, [this] {
        runInBackground(state_.openFreeInvoicePage(), logBackgroundFailure(QStringLiteral("orders.freeInvoice")));
    });
    row->addWidget(freeInvoice_);
    refresh();
}

// Replaces the payment field with one that starts from the filter's current value, unlike the
// sheet's field, which starts empty. refresh() calls this when the state's key differs from the
// one recorded here.
void CommandeFilterToolbar::rebuildMethode() {
    methodeKey_ = state_.methodeFieldKey();
    // Deleted later, not at once, in case the old field's own signal led here and is still
    // running.
    if (methode_) methode_->deleteLater();
    const QString current = state_.filters().chosen().methode;
    methode_ = CommandeFilterFields::choice(QStringLiteral("toolbarMethode"), T("by_payment_method"), CommandeFilterFields::methodeChoices(),
                                            current.isEmpty() ? std::nullopt : std::optional<QString>(current),
                                            [this](std::optional<QString> m) {
                                                state_.filters().update([m](OrderFilters& f) { f.methode = m.value_or(QString()); });
                                            });
    methodeSlot_->layout()->addWidget(methode_);
}

// Safe to call repeatedly: with nothing changed, the search text, the dates and the payment field
// are not written again.
void CommandeFilterToolbar::refresh() {
    const QString terme = state_.filters().chosen().terme;
    if (search_->text() != terme) {
        // Without the block, setText would send the term back to the filters as if typed. The
        // comparison above matters as well: setText moves the cursor to the end, which would
        // disturb someone typing in the middle.
        const QSignalBlocker block(search_);
        search_->setText(terme);
    }
    // The field starts empty over the screen's first day; once the period moved it shows it.
    const auto period = state_.filters().period();
    // Once true, this stays true. If the screen opened on the 10th, the user picks the 1st to the
    // 5th and then the 10th again, the field shows the 10th and does not go back to empty.
    if (period != initialPeriod_) periodMoved_ = true;
    // An invalid QVariant stands for the empty field: before the period has moved, or when there
    // is no period at all.
    const QVariant want = periodMoved_ && period ? QVariant(QVariantList{period->first, period->second}) : QVariant();
    if (form_->raw(QStringLiteral("toolbar_dates")) != want) form_->setRaw(QStringLiteral("toolbar_dates"), want);
    if (methodeKey_ != state_.methodeFieldKey()) rebuildMethode();
    Theme::setLook(filter_, state_.filters().activeCount() > 0 ? "primary" : "slate");
    freeInvoice_->setVisible(state_.canOpenFreeInvoice());
}
