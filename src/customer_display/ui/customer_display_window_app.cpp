/*
 * Drives the window that faces the customer: it chooses a screen, fills it or falls back to a
 * centred window, and tells state_ where it landed. prepareStandaloneCustomerWindow places the
 * window, then shows it, and only then starts state_. From there state_ can ask for a new
 * placement or for hiding and showing through two callbacks, and screen changes are passed to it
 * on a later turn of the event loop. With a probe folder set, placements, visibility changes and
 * page changes also leave a JSON record and a picture.
 */
#include "customer_display/ui/customer_display_window_app.h"

#include "clock/clock.h"
#include "customer_display/customer_display_live.h"
#include "customer_display/customer_display_window_state.h"
#include "customer_display/ui/customer_display_page.h"
#include "customer_display/ui/customer_display_screens.h"
#include "docdb/json.h"
#include "foundation/offline_safe.h"
#include "customer_display/ui/customer_display_palette.h"
#include "ui/theme.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

CustomerDisplayWindowApp::CustomerDisplayWindowApp(platform::DorvikSharedStorage storage, platform::Clock& clock,
                                                   ProduitImageLoader& images, QGuiApplication& app, QWidget* parent)
    : QWidget(parent), storage_(std::move(storage)), clock_(clock), live_(std::make_unique<CustomerDisplayLive>(storage_, clock)) {
    setWindowTitle(QString::fromUtf8("Écran client"));
    setObjectName(QStringLiteral("customerDisplay"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, CustomerDisplayPalette::paper);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page_ = new CustomerDisplayPage(*live_, images, this);
    layout->addWidget(page_);

    // The callbacks are handed to other objects and placing can wait in mid-course, so they hold a
    // guarded pointer and do nothing once the window is gone.
    QPointer<CustomerDisplayWindowApp> self(this);
    CustomerDisplayWindowState::Seams seams;
    seams.place = [self](std::optional<QString> id) {
        if (self) runInBackground(self->placeOnDisplay(std::move(id)));
    };
    seams.setShown = [self](bool shown) {
        if (self) self->setShown(shown);
    };
    state_ = new CustomerDisplayWindowState(storage_, *live_, clock_, std::move(seams), this);
    // The list is settled once the notice's own handling has run.
    CustomerDisplayScreens::watch(app, this, [self] {
        QTimer::singleShot(0, self, [self] {
            if (self) self->state_->screensChanged(CustomerDisplayScreens::targets());
        });
    });
    // A quit (SIGTERM included) ends the beat with "0" as a close does.
    connect(&app, &QCoreApplication::aboutToQuit, this, [this] { state_->stop(); });
}

// The members, live_ among them, are destroyed before QWidget deletes its child state_, so the
// state is stopped here while what it refers to still exists.
CustomerDisplayWindowApp::~CustomerDisplayWindowApp() { state_->stop(); }

QScreen* CustomerDisplayWindowApp::targetScreen(const std::optional<QString>& displayId) {
    const auto screens = QGuiApplication::screens();
    // A name that matches no connected screen falls through to the choice below: with primary A
    // and second screen B, asking for "C" gives B.
    if (displayId && !displayId->isEmpty())
        if (QScreen* s = CustomerDisplayScreens::find(*displayId)) return s;
    if (screens.size() > 1)
        for (QScreen* s : screens)
            if (s != QGuiApplication::primaryScreen()) return s;
    return nullptr;
}

QCoro::Task<void> CustomerDisplayWindowApp::prepareStandaloneCustomerWindow(std::optional<QString> displayId) {
    QPointer<CustomerDisplayWindowApp> self(this);
    setWindowTitle(QString::fromUtf8("Écran client"));
    auto placing = placeOnDisplay(displayId);
    co_await placing;
    if (!self) co_return;
    // For a window not yet visible, placing only sets the full-screen flag; this is where it
    // appears.
    if (isFullScreen() || windowState().testFlag(Qt::WindowFullScreen)) showFullScreen();
    else show();
    state_->start(displayId);
    writeProbe();
}

QCoro::Task<void> CustomerDisplayWindowApp::placeOnDisplay(std::optional<QString> displayId) {
    QPointer<CustomerDisplayWindowApp> self(this);
    QScreen* screen = targetScreen(displayId);
    // A named screen can be found even when it is the only one; the count sends that case to the
    // fallback.
    if (screen && QGuiApplication::screens().size() > 1) {
        if (isFullScreen()) {
            showNormal();
            // Leaving full screen is completed by the window system in its own time, so the move
            // to another screen waits for it.
            co_await platform::sleepFor(kLeaveFullScreenMs, clock_);
            if (!self) co_return;
            // A screen may have been unplugged during the wait, leaving the earlier pointer
            // dangling, so it is looked up afresh. If none is found now, the fallback below
            // applies.
            screen = targetScreen(displayId);
        }
        if (screen) {
            const QString id = screen->name();
            setScreen(screen);
            setGeometry(screen->availableGeometry());
            // A hidden window must stay hidden, so it only gets the flag, which setShown reads
            // later.
            if (isVisible()) showFullScreen();
            else setWindowState(windowState() | Qt::WindowFullScreen);
            placed_ = id;
            state_->placedOn(id);
            writeProbe();
            co_return;
        }
    }
    if (isFullScreen()) showNormal();
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    resize(kFallbackWidth, kFallbackHeight);
    // The centre includes the screen's own offset. For an available area of 1920 × 1080 at the
    // origin it is (959, 539), which puts the top left corner at (319, 139).
    if (QScreen* on = this->screen()) move(on->availableGeometry().center() - QPoint(kFallbackWidth / 2, kFallbackHeight / 2));
    placed_.clear();
    state_->placedOn(QString());
    writeProbe();
}

void CustomerDisplayWindowApp::setShown(bool shown) {
    if (!shown) hide();
    else if (windowState().testFlag(Qt::WindowFullScreen)) showFullScreen();
    else show();
    writeProbe();
}

void CustomerDisplayWindowApp::closeEvent(QCloseEvent* e) {
    state_->stop();
    QWidget::closeEvent(e);
}

void CustomerDisplayWindowApp::setProbeFolder(const QString& folder) {
    probe_ = folder;
    if (probe_.isEmpty()) return;
    QDir().mkpath(probe_);
    connect(page_, &CustomerDisplayPage::shown, this, &CustomerDisplayWindowApp::writeProbe);
}

void CustomerDisplayWindowApp::writeProbe() {
    if (probe_.isEmpty() || probeDue_) return;
    // Once per turn of the event loop, after the change has been laid out.
    probeDue_ = true;
    // Values are read when the timer fires, so several changes in one turn give one record of the
    // last state. The timer is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        probeDue_ = false;
        const QRect g = geometry();
        docdb::Map state{{QStringLiteral("mode"), live_->current().mode},
                         {QStringLiteral("screen"), screen() ? screen()->name() : QString()},
                         {QStringLiteral("placed"), placed_},
                         {QStringLiteral("geometry"), docdb::Array{g.x(), g.y(), g.width(), g.height()}},
                         {QStringLiteral("fullScreen"), windowState().testFlag(Qt::WindowFullScreen)},
                         {QStringLiteral("visible"), isVisible()},
                         {QStringLiteral("items"), qint64(live_->current().items.size())}};
        page_->grab().save(QDir(probe_).filePath(QStringLiteral("page.png")));
        // QSaveFile replaces the old file only on commit, so a reader never meets a half-written
        // record. The picture is saved before it.
        QSaveFile out(QDir(probe_).filePath(QStringLiteral("state.json")));
        if (out.open(QIODevice::WriteOnly)) {
            out.write(docdb::json::write(docdb::Value(state)));
            out.commit();
        }
    });
}
