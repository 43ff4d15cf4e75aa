/*
 * Shows a shop's payment and contract alerts as tiles or table rows, and lets the user open the
 * matching list or send a reminder. The page keeps little of its own: its state holds the alerts,
 * the rights and the chosen mode, and each changed signal makes rebuild replace the whole body.
 * Reloading, by button or by pulling down, goes through the state as well. Reminders run in a
 * coroutine whose answer appears in a snack bar that survives those rebuilds.
 */
#include "real_estate/ui/immo_alertes_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "real_estate/immobilier_dashboard_state.h"
#include "real_estate/ui/immo_routes.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/badge_button.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/pull_to_refresh.h"
#include "ui/snack_bar_area.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"
#include "ui/view_mode_toggle.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The inner widget is stretched to the viewport's width and cannot be scrolled sideways, so its
// content has to fit or wrap. The scroll area takes ownership of it, and its layout must be set
// before it is passed in.
QScrollArea* immoAlertesScroll(QWidget* inner, const QString& name) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    return scroll;
}
}  // namespace

ImmoAlertesPage::ImmoAlertesPage(ImmoUiSources sources, Boutique shop, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav) {
    setObjectName(QStringLiteral("immoAlertesPage"));
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    state_ = new ImmoAlertesState(sources.immo, sources.sms, sources.store, std::move(shop), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    toggle_ = new ViewModeToggle(state_->tableMode());
    toggle_->setObjectName(QStringLiteral("immoAlertesToggle"));
    // Nothing is redrawn here; the page draws again when the state reports a change.
    connect(toggle_, &ViewModeToggle::flipped, this, [this](bool table) { state_->setTableMode(table); });
    auto* refresh = new BadgeButton(QStringLiteral("refresh"), QStringLiteral("immoAlertesRefresh"), QStringLiteral("Actualiser"));
    connect(refresh, &QToolButton::clicked, this, &ImmoAlertesPage::reload);
    outer->addWidget(new ImmoAppBar(nav, T("immo_alertes"), QString(), {toggle_, refresh}, nullptr, this));
    auto* holder = new QWidget;
    body_ = new QVBoxLayout(holder);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    snacks_ = new SnackBarArea(holder, const_cast<platform::Clock&>(sources.immo.clock));
    // The snack bar area wraps the holder whose layout is body_. Since rebuild clears body_ alone,
    // a message on display is not swept away when the alerts are redrawn.
    outer->addWidget(snacks_, 1);
    connect(state_, &ImmoAlertesState::changed, this, &ImmoAlertesPage::rebuild);
    connect(state_, &ImmoAlertesState::sweepFailed, this, [this](const QString& text) {
        sources_.toasts.show(ToastCenter::Kind::Error, QStringLiteral("Erreur"), text);
    });
    // The page has not been laid out yet, so this width is provisional; resizeEvent corrects the
    // choice once the real one is known.
    mobile_ = dorvikDeviceType(width()) == DeviceType::mobile;
    toggle_->followLayout(mobile_);
    rebuild();
    // Started last, when the signals are connected and a first body stands, so nothing the state
    // reports is missed.
    state_->start();
}

// The chosen mode and the width are kept apart: on a narrow page cards are shown while the table
// choice stays stored, and widening the page brings the table back.
bool ImmoAlertesPage::showsTable() const { return state_->tableMode() && !mobile_; }

// Compares width classes rather than widths, so dragging a window edge within one class does not
// rebuild the widgets.
void ImmoAlertesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool mobile = dorvikDeviceType(width()) == DeviceType::mobile;
    if (mobile == mobile_) return;
    mobile_ = mobile;
    rebuild();
}

// Serves the refresh button and every pull-to-refresh. A failure of the background task is logged
// under this label.
void ImmoAlertesPage::reload() { runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("real-estate alerts"))); }

// Draws exactly one of four bodies, tested in order: no right, loading, no alerts, then the list.
// The order matters: a refused user sees the lock whatever the loading flag says, and an empty
// list is not announced as "all up to date" while it is still being read.
void ImmoAlertesPage::rebuild() {
    toggle_->followLayout(mobile_);
    toggle_->setTable(state_->tableMode());
    clearLayout(body_);
    // The toolbar stays usable in this state; just the body is replaced by the refusal.
    if (!state_->allowed()) {
        body_->addWidget(ImmoKit::emptyState(QStringLiteral("lock"), QStringLiteral("Accès refusé"),
                                             QStringLiteral("Vous n'avez pas le droit de consulter les paiements.")));
        return;
    }
    if (state_->loading()) {
        auto* box = new QWidget;
        auto* v = new QVBoxLayout(box);
        auto* spinner = new Spinner(32, 3, Theme::brand, box);
        spinner->setObjectName(QStringLiteral("immoAlertesLoading"));
        v->addWidget(spinner, 0, Qt::AlignCenter);
        body_->addWidget(box, 1);
        return;
    }
    if (state_->alerts().empty()) {
        QWidget* empty = ImmoKit::emptyState(QStringLiteral("check_circle"), T("immo_aucune_alerte"), T("immo_tout_a_jour"));
        // The empty message is put in a scroll area so that pulling down can refresh here too.
        auto* scroll = immoAlertesScroll(empty, QStringLiteral("immoAlertesEmptyScroll"));
        connect(PullToRefresh::attach(scroll), &PullToRefresh::pulled, this, &ImmoAlertesPage::reload);
        body_->addWidget(scroll, 1);
        return;
    }
    body_->addWidget(showsTable() ? table() : cards(), 1);
}

// Returns null when the state does not allow a reminder for this alert, so callers must accept a
// missing button. The click keeps its own copy of the alert, because a reload may replace the list
// it came from.
QWidget* ImmoAlertesPage::remindButton(const AlerteImmobiliere& alerte, QWidget* parent) {
    if (!state_->canRemind(alerte)) return nullptr;
    QPushButton* b = PosTableUi::actionIconButton(Theme::brand, QStringLiteral("sms"), [this, alerte] { relancer(alerte); },
                                                  QStringLiteral("Rappel SMS"));
    b->setObjectName(QStringLiteral("immoAlerteRappel"));
    b->setParent(parent);
    return b;
}

QWidget* ImmoAlertesPage::cards() {
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("immoAlertesCards"));
    auto* v = new QVBoxLayout(inner);
    v->setContentsMargins(Theme::pagePadding(width()));
    v->setSpacing(10);
    for (const AlerteImmobiliere& a : state_->alerts())
        v->addWidget(new ImmoAlertTile(a.title, a.message, a.priority, [this, a] { openAlert(a); }, remindButton(a, nullptr)));
    // The stretch takes the spare height, which keeps a few tiles at the top instead of spreading
    // them out.
    v->addStretch(1);
    QScrollArea* scroll = immoAlertesScroll(inner, QStringLiteral("immoAlertesScroll"));
    connect(PullToRefresh::attach(scroll), &PullToRefresh::pulled, this, &ImmoAlertesPage::reload);
    return scroll;
}

QWidget* ImmoAlertesPage::table() {
    // The numbers 1, 3, 4 and 2 are repeated in the cells of each row below. Changing one side
    // alone would leave the headings out of line with their columns.
    const QList<ListPageViews::TableColumn> columns{{QStringLiteral("Priorité"), 1, Qt::AlignCenter},
                                                   {QStringLiteral("Alerte"), 3, Qt::AlignLeft},
                                                   {QStringLiteral("Message"), 4, Qt::AlignLeft},
                                                   {QStringLiteral("Actions"), 2, Qt::AlignCenter}};
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("immoAlertesRows"));
    auto* v = new QVBoxLayout(rows);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    int i = 0;
    for (const AlerteImmobiliere& a : state_->alerts()) {
        const ImmobilierTheme::Priority look = ImmobilierTheme::priority(a.priority);
        QWidget* badge = PosTableUi::statusBadge(ImmoAlertesState::priorityLabel(a.priority), look.colour);
        PosTableUi::CellStyle titleStyle;
        titleStyle.fontWeight = 600;
        PosTableUi::CellStyle messageStyle;
        messageStyle.maxLines = 3;
        // This cell is made even when there is no reminder button, so that the row still has its
        // four columns.
        auto* actions = new QWidget;
        auto* al = new QHBoxLayout(actions);
        al->setContentsMargins(0, 0, 0, 0);
        if (QWidget* b = remindButton(a, actions)) al->addWidget(b, 0, Qt::AlignCenter);
        // The counter passes 0 for the first row, 1 for the second and so on, restarting at each
        // rebuild. The click handler holds a copy of the alert for the same reason as the reminder
        // button.
        QWidget* row = PosTableUi::row({PosTableUi::column(badge, 1), PosTableUi::dataCell(a.title, 3, titleStyle),
                                        PosTableUi::dataCell(a.message, 4, messageStyle), PosTableUi::column(actions, 2)},
                                       i++, [this, a] { openAlert(a); });
        row->setObjectName(QStringLiteral("immoAlerteRow"));
        v->addWidget(row);
    }
    v->addStretch(1);
    QScrollArea* scroll = immoAlertesScroll(rows, QStringLiteral("immoAlertesTableRows"));
    connect(PullToRefresh::attach(scroll), &PullToRefresh::pulled, this, &ImmoAlertesPage::reload);
    // The column titles are given separately from the scroll area, so they are not part of the
    // rows that scroll.
    return ImmoKit::adaptiveList(QStringLiteral("immoAlertesTable"), columns, true, scroll);
}

// Opens the list the alert belongs to, for the same shop, not the single payment or contract. An
// alert without a target, or with one other than these two, does nothing when clicked.
void ImmoAlertesPage::openAlert(const AlerteImmobiliere& alerte) {
    const std::optional<ImmoDashboardTarget> t = ImmobilierDashboardState::targetOf(alerte);
    if (!t) return;
    if (*t == ImmoDashboardTarget::transactions) nav_.pushPage(ImmoTransactionsPageArgs{state_->shop()});
    else if (*t == ImmoDashboardTarget::contrats) nav_.pushPage(ImmoContratsPageArgs{state_->shop()});
}

// The page is used without a test before the first co_await, as a QCoro task starts running at
// once, while the caller is still alive. After the wait that no longer holds, so the guarded
// pointer is tested.
void ImmoAlertesPage::relancer(const AlerteImmobiliere& alerte) {
    QPointer<ImmoAlertesPage> self(this);
    runInBackground([](QPointer<ImmoAlertesPage> page, AlerteImmobiliere a) -> QCoro::Task<void> {
        auto sending = page->state_->relancer(std::move(a));
        // The state's text is shown as it comes; success and failure are not told apart here.
        const QString text = co_await sending;
        // The page closed meanwhile: nobody to tell.
        if (page) page->snacks_->showSnackBar(text, 4000);
    }(self, alerte));
}
