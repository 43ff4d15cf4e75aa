/*
 * The main window, which is also the navigator given to the pages. A page comes from the route
 * table or an opening's builder, is wrapped in a PageHost and put on the stack; routes_ and
 * routeArgs_ grow and shrink with the stack, so that a page can be built again from its route.
 * Boot shows a progress page until the session is known, then replaces it with the dashboard or
 * the sign-in page. Changes of language rebuild the pages, and changes of connectivity raise
 * toasts.
 */
#include "dorvik_pos.h"

#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "order_management/commandes_migration.h"
#include "platform/key_value_store.h"
#include "platform/reachability.h"
#include "session/auth_routes.h"
#include "session/boot_flow.h"
#include "ui/make_form.h"
#include "ui/modal_overlay.h"
#include "ui/page_host.h"
#include "ui/route_table.h"
#include "ui/theme.h"

#include <QCoro/QCoroTask>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QWidget* progressPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QProgressBar(page);
    // Equal bounds of zero make Qt show a busy bar without a percentage, since the length of the
    // boot is not known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(160);
    layout->addStretch(1);
    layout->addWidget(bar, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return page;
}

// The window can be closed while the boot waits, hence the QPointer and the check right after the
// wait. bootFinished is emitted after the route change, so its receivers already find the new page
// on the stack.
QCoro::Task<void> bootAndRoute(QPointer<DorvikPos> pos) {
    const bool signedIn = co_await BootFlow::performBoot(pos->session());
    if (!pos) co_return;
    if (signedIn) runOrderStatsMigration(pos->orderStats());
    pos->replaceAll(signedIn ? ShellRoutes::dashboard : AuthRoutes::login);
    emit pos->bootFinished(signedIn);
}
}  // namespace

// Accepts null, for a window that was given no migration. Called after a signed-in boot and again
// when the connection comes back.
void runOrderStatsMigration(CommandesMigration* migration) {
    if (migration) migration->scheduleStartupStatsDenormalization();
}

DorvikPos::DorvikPos(platform::KeyValueStore& store, WriteGuardService& guard, const SessionServices& session,
                     ToastCenter& toasts, platform::Reachability* reachability, QWidget* parent)
    : QMainWindow(parent), stack_(new QStackedWidget(this)), store_(store), guard_(guard), toasts_(toasts),
      reachability_(reachability), session_(session) {
    setWindowTitle(QStringLiteral("Dorvik POS"));
    setObjectName(QStringLiteral("dorvikPos"));
    stack_->setObjectName(QStringLiteral("pageStack"));
    Theme::setLook(stack_, "backdrop");
    setCentralWidget(stack_);
    setMinimumSize(360, 560);
    if (reachability_) {
        // Every status other than connected counts as offline here.
        connect(reachability_, &platform::Reachability::statusChanged, this, [this](platform::Reachability::Status s) {
            onConnectivity(s == platform::Reachability::Status::connected);
        });
    }
    QPointer<DorvikPos> self(this);
    // After the handler that changed it has returned: its own page is among those rebuilt.
    localeListener_ = AppTranslations::onLocaleChanged([self](const QString&) {
        QTimer::singleShot(0, self, [self] {
            if (self) self->rebuildForLocale();
        });
    });
}

// The listener is registered outside the window, so it is not dropped with it as a Qt connection
// would be.
DorvikPos::~DorvikPos() { AppTranslations::removeLocaleListener(localeListener_); }

// Replaces pages in place and so keeps the stack's order and depth. The second bound matters
// during boot, when the progress page is on the stack without a route.
void DorvikPos::rebuildForLocale() {
    for (int i = 0; i < stack_->count() && i < int(routeArgs_.size()); ++i) {
        // An entry without stored arguments came from an opening's builder, not a route, so it
        // cannot be made again from the table and stays as it is.
        if (!routeArgs_[size_t(i)]) continue;
        QWidget* old = stack_->widget(i);
        // Read before the swap, because removing the current widget makes the stack choose another
        // one.
        const bool shown = stack_->currentWidget() == old;
        QWidget* fresh = build(routes_[i], *routeArgs_[size_t(i)]);
        // The new page goes in at i and pushes the old one to i + 1; removing that one puts the
        // later pages back at their old indexes.
        stack_->insertWidget(i, fresh);
        stack_->removeWidget(old);
        old->deleteLater();
        if (shown) stack_->setCurrentWidget(fresh);
    }
}

// A closed store, a missing value or anything but the English locale gives the fallback.
QString DorvikPos::localeFromStore(const platform::KeyValueStore& kv) {
    if (kv.isOpen() && kv.read(LocalKeys::locale).toString() == AppTranslations::englishLocale)
        return AppTranslations::englishLocale;
    return AppTranslations::fallbackLocale;
}

void DorvikPos::startBoot() {
    // The empty name clears the stack without pushing a page. The progress page is then added
    // directly, has no entry in routes_, and becomes current because the stack is empty.
    replaceAll(QString());
    stack_->addWidget(progressPage());
    runInBackground(bootAndRoute(QPointer<DorvikPos>(this)), logBackgroundFailure(QStringLiteral("boot")));
}

QWidget* DorvikPos::build(const QString& page, const docdb::Map& args) { return hostedOr(page, RouteTable::build(page, args, *this)); }

// A route or opening that yields no page shows its name in a label, so the stack still gets an
// entry and back() works as usual.
QWidget* DorvikPos::hostedOr(const QString& page, QWidget* w) {
    if (!w) {
        auto* missing = new QLabel(page);
        missing->setAlignment(Qt::AlignCenter);
        w = missing;
    }
    return hosted(w);
}

QWidget* DorvikPos::hosted(QWidget* page) { return new PageHost(page, *this, guard_); }

// The three lists must grow together, as rebuildForLocale() and back() match them by position. The
// host gets its parent, and so its owner, from addWidget().
void DorvikPos::pushHosted(const QString& name, QWidget* host, std::optional<docdb::Map> args) {
    routes_ << name;
    routeArgs_.push_back(std::move(args));
    // Has to run before the switch below, while currentWidget() is still the page about to be
    // covered.
    ModalOverlay::adoptOpen(this, stack_->currentWidget());
    stack_->addWidget(host);
    stack_->setCurrentWidget(host);
    ModalOverlay::showOnlyPage(this, host);
}

void DorvikPos::push(const QString& page, const docdb::Map& args) { pushHosted(page, build(page, args), args); }

void DorvikPos::pushOpening(ScreenOpening opening) {
    pushHosted(opening.name, hostedOr(opening.name, opening.build ? opening.build(*this) : nullptr));
}

// Unlike pushOpening(), an opening without a page pushes nothing and finishes at once. Otherwise
// the task ends when the page itself is destroyed, whether by back() or by replaceAll().
QCoro::Task<void> DorvikPos::present(ScreenOpening opening) {
    QWidget* page = opening.build ? opening.build(*this) : nullptr;
    if (!page) co_return;
    pushHosted(opening.name, hosted(page));
    co_await untilDestroyed(page);
}

void DorvikPos::replaceAll(const QString& page, const docdb::Map& args) {
    ModalOverlay::closeOfPage(this, nullptr);
    while (stack_->count() > 0) {
        // removeWidget() does not delete the page. Deletion waits for the event loop, as the call
        // may come from one of the page's own handlers.
        QWidget* w = stack_->widget(0);
        stack_->removeWidget(w);
        w->deleteLater();
    }
    routes_.clear();
    routeArgs_.clear();
    if (!page.isEmpty()) push(page, args);
}

void DorvikPos::back() {
    // The last page cannot be closed, so the window is not left empty.
    if (stack_->count() <= 1) return;
    QWidget* top = stack_->widget(stack_->count() - 1);
    ModalOverlay::adoptOpen(this, top);
    ModalOverlay::closeOfPage(this, top);
    stack_->removeWidget(top);
    top->deleteLater();
    routes_.removeLast();
    if (!routeArgs_.empty()) routeArgs_.pop_back();
    stack_->setCurrentIndex(stack_->count() - 1);
    ModalOverlay::showOnlyPage(this, stack_->currentWidget());
}

void DorvikPos::keyPressEvent(QKeyEvent* event) {
    // Escape with no widget focused comes to the window: the shown page goes back, unless a
    // sheet or dialog is open over it.
    auto* host = qobject_cast<PageHost*>(currentPage());
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && host && !ModalOverlay::top(this)) {
        event->accept();
        host->goBack();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

QStringList DorvikPos::routeStack() const { return routes_; }

QWidget* DorvikPos::currentPage() const { return stack_->currentWidget(); }

// Looks through the host, so callers get the page that was built; a widget without a host, such as
// the progress page, is returned as it is.
QObject* DorvikPos::topPage() const {
    if (auto* host = qobject_cast<PageHost*>(currentPage())) return host->page();
    return currentPage();
}

void DorvikPos::onConnectivity(bool connected) {
    const int now = connected ? 1 : 0;
    // Reports that repeat the last state are dropped, so one loss of connection gives one toast.
    if (now == lastConnected_) return;
    lastConnected_ = now;
    if (!store_.isOpen() || !store_.hasData(LocalKeys::connected) || !currentPage()) return;
    if (!connected) {
        MakeForm::errorMessage(toasts_, AppTranslations::tr(QStringLiteral("offline_sync_pending")), QStringLiteral("Mode Offline"));
    } else {
        runOrderStatsMigration(orderStats_);
        MakeForm::successMessage(toasts_, AppTranslations::tr(QStringLiteral("online_writes_restored")), QStringLiteral("Mode Connexion"));
    }
}
