#pragma once

#include "foundation/navigator.h"
#include "shell/selling_entry.h"
#include "shell/shell_session_host.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;
class WriteGuardService;

namespace platform {
class KeyValueStore;
class Reachability;
}

// The point-of-sale window: the page stack every screen is pushed on, the locale, and the
// connectivity toasts for a signed-in session. It is the application's Navigator: pages come
// from the route table by name, so no area constructs the screens of another. It holds the
// selling entry and the session that the module frames of its pages reach through it.
class CommandesMigration;
class ToastCenter;
struct SessionServices;

class DorvikPos : public QMainWindow, public Navigator, public SellingEntryHost, public ShellSessionHost {
    Q_OBJECT
public:
    // guard: the connectivity its pages show; it outlives the window.
    // store (the language, the signed-in mark), guard, the session restored at boot and toasts
    // outlive the window.
    DorvikPos(platform::KeyValueStore& store, WriteGuardService& guard, const SessionServices& session, ToastCenter& toasts,
              platform::Reachability* reachability, QWidget* parent = nullptr);
    ~DorvikPos() override;

    // "en_US" when the local key "locale" holds it, else "fr_FR".
    static QString localeFromStore(const platform::KeyValueStore& store);

    // Shows the progress indicator, runs the boot once, then the sign-in page or the
    // dashboard.
    void startBoot();
    // The back-fill run after a signed-in boot and on reconnection; none runs without it.
    void setOrderStats(CommandesMigration* migration) { orderStats_ = migration; }
    CommandesMigration* orderStats() const { return orderStats_; }
    const SessionServices& session() const { return session_; }

    void push(const QString& page, const docdb::Map& args = {}) override;
    void replaceAll(const QString& page, const docdb::Map& args = {}) override;
    void back() override;
    QObject* topPage() const override;
    QCoro::Task<void> present(ScreenOpening opening) override;
    void pushOpening(ScreenOpening opening) override;

    void setSellingEntry(std::shared_ptr<SellingEntry> entry) { selling_ = std::move(entry); }
    SellingEntry* sellingEntry() const override { return selling_.get(); }
    const SessionServices* shellSession() const override { return &session_; }

    QStringList routeStack() const;
    QWidget* currentPage() const;

    // Connected means the link is up; identical repeats are dropped.
    void onConnectivity(bool connected);

signals:
    void bootFinished(bool signedIn);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* build(const QString& page, const docdb::Map& args);
    // The hosted page, or a label naming the route when no page was built.
    QWidget* hostedOr(const QString& page, QWidget* built);
    QWidget* hosted(QWidget* page);
    void pushHosted(const QString& name, QWidget* host, std::optional<docdb::Map> args = std::nullopt);

    // A change of language builds every page opened by its route again, in its place, with the
    // arguments it was opened with; a page opened with typed arguments stays as it is.
    void rebuildForLocale();

    QStackedWidget* stack_;
    QStringList routes_;
    std::vector<std::optional<docdb::Map>> routeArgs_;  // beside routes_: none for a typed opening
    int localeListener_ = -1;
    platform::KeyValueStore& store_;
    WriteGuardService& guard_;
    ToastCenter& toasts_;
    QPointer<platform::Reachability> reachability_;
    int lastConnected_ = -1;
    std::shared_ptr<SellingEntry> selling_;
    CommandesMigration* orderStats_ = nullptr;
    const SessionServices& session_;
};

// The order-statistics back-fill run after start-up and on reconnection; returns at once, and
// a call while one runs joins it.
void runOrderStatsMigration(CommandesMigration* migration);
