/*
 * Shows the trashed orders as a searchable list and asks for confirmation before restoring,
 * deleting or emptying. CommandeCorbeilleState holds the query: the search fields and bar buttons
 * act on the state, its queryChanged signal makes the page bind to the current model, and the
 * model's signals rebuild the entries. Each rebuild picks one of four stacked views and fetches
 * further rows when the scroll bar is at its end. A confirmed action goes through confirmAction
 * and runConfirmed, which turn its Outcome into a toast. The page does not edit the list after an
 * action; it follows the model.
 */
#include "order_trash/ui/commande_corbeille_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "order_trash/ui/commande_corbeille_detail.h"
#include "order_trash/ui/order_trash_routes.h"
#include "session/session_user_source.h"
#include "shell/ui/module_page_frame.h"
#include "ui/checkout_ui_theme.h"
#include "ui/form_state.h"
#include "ui/make_form.h"
#include "ui/order_search_fields.h"
#include "ui/message_box_dialog.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/route_table.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Action = std::function<QCoro::Task<CommandeCorbeilleState::Outcome>()>;

// Runs a confirmed action: the confirmation closes only once it succeeded, so a failure
// leaves the question on screen with its toast.
void runConfirmed(QPointer<MessageBoxDialog> dialog, ToastCenter& toasts, Action action, bool wait) {
    // The coroutine receives everything as parameters and captures nothing: parameters are kept in
    // its frame, whereas captures would die with this lambda when runConfirmed returns at the
    // first suspension. Keeping the action in the frame also keeps the order it captured alive
    // until the task is done. The toasts are held by reference and must outlive the action.
    auto run = [](QPointer<MessageBoxDialog> d, ToastCenter& toasts, Action act, bool withWait) -> QCoro::Task<void> {
        if (withWait) MakeForm::waitWidget(true);
        auto task = act();
        const CommandeCorbeilleState::Outcome out = co_await task;
        // The wait display is taken down as soon as an outcome is back, success or failure, so the
        // toast does not appear under it.
        if (withWait) MakeForm::waitWidget(false);
        if (out.ok) {
            // The dialog may have been destroyed during the wait; the QPointer is then null and
            // only the toast is shown.
            if (d) d->close();
            MakeForm::successMessage(toasts, out.message, T("success"));
        } else {
            MakeForm::errorMessage(toasts, out.message, T("error"));
        }
    };
    runInBackground(run(dialog, toasts, std::move(action), wait), logBackgroundFailure(QStringLiteral("order trash")));
}

MessageBoxDialog* confirmAction(ToastCenter& toasts, const QString& title, const QString& message, const QString& confirm, Action action,
                                bool wait, QWidget* host) {
    MessageBox::ConfirmOptions o;
    o.onConfirmText = confirm;
    o.onCancelText = T("cancel");
    // The callback needs the dialog that confirm has yet to return, so both share this holder,
    // which is filled right after the call. A plain QPointer captured by value would be copied
    // while still null, and the dialog would never be closed on success.
    auto holder = std::make_shared<QPointer<MessageBoxDialog>>();
    MessageBoxDialog* d = MessageBox::confirm(
        message, [holder, &toasts, action, wait] { runConfirmed(*holder, toasts, action, wait); }, title, o, host);
    *holder = d;
    return d;
}
}  // namespace

CommandeCorbeillePage::CommandeCorbeillePage(CashDevice device, ProduitImageLoader& images, ToastCenter& toasts, Boutique shop,
                                             bool proFormat, Navigator& nav, QWidget* parent)
    : QWidget(parent), images_(images), toasts_(toasts), state_(new CommandeCorbeilleState(std::move(device), std::move(shop), proFormat, this)), form_(new FormState(this)) {
    setObjectName(QStringLiteral("CommandeCorbeillePage"));
    if (device.session) device.session->followUpdates(&state_->shop());

    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(10);
    heading_ = HeadingKit::label(QString(), CheckoutUiTheme::title(17), content);
    heading_->setObjectName(QStringLiteral("trashHeading"));
    heading_->setWordWrap(true);
    body->addWidget(heading_);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(10);
    // Both fields only tell the state; the heading and the list follow when it emits queryChanged.
    OrderSearchFields::add(
        fields, *form_, [this](const QString& t) { state_->setSearch(t); },
        [this](std::optional<OrderSearchFields::DayRange> r) { state_->setRange(r); });
    body->addLayout(fields);

    auto* holder = new QWidget(content);
    stack_ = new QStackedLayout(holder);
    scroll_ = new QScrollArea(holder);
    scroll_->setObjectName(QStringLiteral("trashList"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll_, "clear");
    scroll_->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    entriesLayout_ = new QVBoxLayout(inner);
    entriesLayout_->setContentsMargins(0, 0, 0, 0);
    entriesLayout_->setSpacing(8);
    // This stretch must stay the last item: it pushes the entries to the top, and rebuildEntries
    // inserts in front of it by counting from the end.
    entriesLayout_->addStretch();
    scroll_->setWidget(inner);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &CommandeCorbeillePage::fetchIfAtEnd);
    // The range is watched as well as the value, because a list too short to scroll never changes
    // its value and would not ask for the next rows.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &CommandeCorbeillePage::fetchIfAtEnd);
    stack_->addWidget(scroll_);
    loading_ = new QWidget;
    auto* ll = new QVBoxLayout(loading_);
    ll->addWidget(new Spinner(32, 3, Theme::brand), 0, Qt::AlignCenter);
    stack_->addWidget(loading_);
    empty_ = ModulePageUi::emptyState(QStringLiteral("delete"), T("trash_empty"), nullptr, T("deleted_orders_appear_here"));
    empty_->setObjectName(QStringLiteral("trashEmpty"));
    stack_->addWidget(empty_);
    auto* err = HeadingKit::label(QStringLiteral("Erreur de chargement"), CheckoutUiTheme::subtitle(14), nullptr);
    err->setAlignment(Qt::AlignCenter);
    err->setObjectName(QStringLiteral("trashError"));
    error_ = err;
    stack_->addWidget(error_);
    body->addWidget(holder, 1);

    ModulePageSetup setup;
    setup.title = state_->title();
    setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    // "Show all" exists twice, as a text button and as an icon, with the same effect; relayout
    // shows one of them according to the width.
    auto* showAll = new QPushButton(T("show_all"));
    showAll->setObjectName(QStringLiteral("showAll"));
    showAll->setFlat(true);
    showAll->setCursor(Qt::PointingHandCursor);
    Theme::setLook(showAll, "barText");
    connect(showAll, &QPushButton::clicked, this, [this] { state_->showAll(); });
    frame_->addBarWidget(showAll);
    showAllText_ = showAll;
    showAllIcon_ = frame_->addBarAction(QStringLiteral("view_list"), QStringLiteral("showAllIcon"), T("show_all"),
                                        [this] { state_->showAll(); });
    frame_->addBarAction(QStringLiteral("delete"), QStringLiteral("emptyTrash"), T("empty_trash"), [this] { askEmpty(); });
    frame_->addBarAction(QStringLiteral("chevron_left"), QStringLiteral("previousDay"), QString(), [this] { state_->updateDateRange(-1); });
    frame_->addBarAction(QStringLiteral("chevron_right"), QStringLiteral("nextDay"), QString(), [this] { state_->updateDateRange(1); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    // A changed query can bring another model, so the list is bound again and not merely redrawn.
    connect(state_, &CommandeCorbeilleState::queryChanged, this, [this] {
        updateHeading();
        rebindList();
    });
    // The first heading and list are set by hand, since the connection above only reacts to later
    // changes. relayout comes last: it needs the frame and both "show all" widgets in place.
    updateHeading();
    rebindList();
    relayout();
}

void CommandeCorbeillePage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

// Chooses between cards and table rows from the size of the whole window, not of the page, so the
// choice does not depend on what else shares the window. On a phone the title is blanked to leave
// the bar to its buttons.
void CommandeCorbeillePage::relayout() {
    const QWidget* w = window();
    const QSize size = w ? w->size() : this->size();
    const bool phone = isMobile(ScreenMetrics{QSizeF(size), 1.0});
    frame_->setTitle(phone ? QString() : state_->title());
    showAllText_->setVisible(!phone);
    showAllIcon_->setVisible(phone);
    // Resize events come in streams while a window is dragged; the entries are rebuilt only when
    // the kind of layout flips or there are none yet.
    if (phone == cards_ && !entries_.isEmpty()) return;
    cards_ = phone;
    rebuildEntries();
}

void CommandeCorbeillePage::updateHeading() { heading_->setText(state_->heading()); }

// Connects the page to the state's current model. It does not drop earlier connections, so it is
// meant to run once per model: a second run on the same one would rebuild the entries twice for
// each change. Clearing failed_ first lets a new query start without the error of the previous
// one.
void CommandeCorbeillePage::rebindList() {
    failed_ = false;
    QueryListModel* m = state_->orders();
    const auto rebuild = [this] { rebuildEntries(); };
    connect(m, &QAbstractItemModel::modelReset, this, rebuild);
    connect(m, &QAbstractItemModel::rowsInserted, this, rebuild);
    connect(m, &QAbstractItemModel::rowsRemoved, this, rebuild);
    connect(m, &QAbstractItemModel::rowsMoved, this, rebuild);
    connect(m, &QAbstractItemModel::dataChanged, this, rebuild);
    connect(m, &QueryListModel::loaded, this, rebuild);
    connect(m, &QueryListModel::failed, this, [this](const QString& code, const QString& message) {
        qWarning("order trash list: %s %s", qPrintable(code), qPrintable(message));
        failed_ = true;
        updateStack();
    });
    rebuildEntries();
}

// The order of the tests matters: a failure wins over everything, and isLoaded comes before the
// row count, since a model still loading also has no rows and would show the "trash empty" view
// too early.
void CommandeCorbeillePage::updateStack() {
    QueryListModel* m = state_->orders();
    if (failed_) stack_->setCurrentWidget(error_);
    else if (!m->isLoaded()) stack_->setCurrentWidget(loading_);
    else if (m->rowCount() == 0) stack_->setCurrentWidget(empty_);
    else stack_->setCurrentWidget(scroll_);
}

// Replaces all entries with new ones, whatever the change in the model was. Old widgets are hidden
// at once so they do not show beside the new ones, while deleteLater waits for the event loop, so
// an entry still handling an event is not destroyed under it.
void CommandeCorbeillePage::rebuildEntries() {
    for (QWidget* w : entries_) {
        w->hide();
        w->deleteLater();
    }
    entries_.clear();
    QueryListModel* m = state_->orders();
    for (int i = 0; i < m->rowCount(); ++i) {
        // Each closure keeps its own copy of the order, not the row number, so a button still acts
        // on the order it was drawn for if the rows shift.
        const Commande o = state_->order(i);
        auto view = [this, o] { showDetail(o); };
        auto restore = [this, o] { askRestore(o); };
        auto remove = [this, o] { askDelete(o); };
        QWidget* w = cards_ ? CommandeCorbeilleEntries::mobileCard(*state_, o, view, restore, remove)
                            : CommandeCorbeilleEntries::desktopRow(*state_, o, i, view, restore, remove);
        // Old entries stay in the layout until they are really deleted, so the position is counted
        // from the end. With two old entries and the stretch the count is 3: the first new entry
        // goes to index 2, the next to 3, and the stretch stays last.
        entriesLayout_->insertWidget(entriesLayout_->count() - 1, w);
        entries_ << w;
    }
    updateStack();
    fetchIfAtEnd();
}

// With a maximum of 1200, a value of 1100 does nothing and 1200 fetches. A list that fits its view
// has 0 for both and fetches too, so short pages go on filling the view until canFetchMore says
// no. The isLoaded test holds this back until the first result is in.
void CommandeCorbeillePage::fetchIfAtEnd() {
    QueryListModel* m = state_->orders();
    QScrollBar* bar = scroll_->verticalScrollBar();
    // The last entry is on screen: the next page is asked for.
    if (m->isLoaded() && bar->value() >= bar->maximum() && m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
}

QList<QWidget*> CommandeCorbeillePage::entries() const { return entries_; }

// The dialog's buttons lead to the same questions as the buttons of the entries. The callbacks
// hold the page through a QPointer and do nothing once it is gone.
CommandeCorbeilleDetail* CommandeCorbeillePage::showDetail(const Commande& order) {
    QPointer<CommandeCorbeillePage> self(this);
    auto* d = new CommandeCorbeilleDetail(
        *state_, images_, order, [self, order] { if (self) self->askRestore(order); },
        [self, order] { if (self) self->askDelete(order); }, this);
    d->open();
    return d;
}

MessageBoxDialog* CommandeCorbeillePage::askRestore(const Commande& order) {
    QPointer<CommandeCorbeilleState> s(state_);
    return confirmAction(toasts_, T("restore_order"), T("restore_order_confirmation"), T("restore"),
                         [s, order]() -> QCoro::Task<CommandeCorbeilleState::Outcome> {
                             // The state is a child of the page and may be gone by the time the
                             // user confirms. This outer lambda is not a coroutine, so the small
                             // inner one is needed to give back a finished task with a default
                             // Outcome.
                             if (!s) return []() -> QCoro::Task<CommandeCorbeilleState::Outcome> { co_return {}; }();
                             return s->restore(order);
                         },
                         false, this);
}

MessageBoxDialog* CommandeCorbeillePage::askDelete(const Commande& order) {
    QPointer<CommandeCorbeilleState> s(state_);
    // Pro-formas and orders differ only in the wording of the question; the action behind it is
    // the same.
    const QString message = T(order.proFormat ? "delete_proforma_permanently_confirmation" : "delete_order_permanently_confirmation");
    return confirmAction(toasts_, T("delete_permanently"), message, T("delete_button"),
                         [s, order]() -> QCoro::Task<CommandeCorbeilleState::Outcome> {
                             if (!s) return []() -> QCoro::Task<CommandeCorbeilleState::Outcome> { co_return {}; }();
                             return s->deletePermanently(order);
                         },
                         false, this);
}

// The only one of the three questions that passes true for wait, so the wait display covers the
// screen while the trash is emptied.
MessageBoxDialog* CommandeCorbeillePage::askEmpty() {
    QPointer<CommandeCorbeilleState> s(state_);
    return confirmAction(toasts_, T("empty_trash"), T("empty_trash_confirmation"), T("empty"),
                         [s]() -> QCoro::Task<CommandeCorbeilleState::Outcome> {
                             if (!s) return []() -> QCoro::Task<CommandeCorbeilleState::Outcome> { co_return {}; }();
                             return s->emptyTrash();
                         },
                         true, this);
}

void registerOrderTrashRoutes(CashDevice device, ProduitImageLoader& images, ToastCenter& toasts) {
    // The factory keeps a copy of the device but only references to the images and the toasts, so
    // those two must live as long as the route can be opened.
    RouteTable::add(OrderTrashRoutes::commandeCorbeille, [device, &images, &toasts](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const docdb::Value v = args.value(OrderTrashRoutes::boutique);
        // Without a map for the shop there is nothing to build the page from, so the route yields
        // no widget.
        if (!v.isMap()) return nullptr;
        const docdb::Map m = v.toMap();
        Boutique shop = Boutique::fromJson(m.value(QStringLiteral("id")).toString(), m);
        // A missing or non-boolean argument counts as false, which opens the page for ordinary
        // orders.
        const docdb::Value pro = args.value(OrderTrashRoutes::proFormat);
        return new CommandeCorbeillePage(device, images, toasts, shop, pro.isBool() && pro.toBool(), nav);
    });
}
