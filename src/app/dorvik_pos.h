#pragma once

#include "session/auth_navigator.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>

class QStackedWidget;

namespace platform {
class Reachability;
}

// The point-of-sale window: the page stack every screen is pushed on, the locale, and the
// connectivity toasts for a signed-in session. Screens are built from route names, so no
// area constructs the screens of a later one.
class DorvikPos : public QMainWindow, public AuthNavigator {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*(const docdb::Map& args, AuthNavigator& nav)>;

    explicit DorvikPos(platform::Reachability* reachability, QWidget* parent = nullptr);
    ~DorvikPos() override;

    static void registerRoute(const QString& name, PageFactory factory);
    static bool hasRoute(const QString& name);

    // "en_US" when the local key "locale" holds it, else "fr_FR".
    static QString localeFromStore();

    // Shows the progress indicator, runs the boot once, then the sign-in page or the
    // dashboard.
    void startBoot();

    void push(const QString& page, const docdb::Map& args = {}) override;
    void replaceAll(const QString& page, const docdb::Map& args = {}) override;
    void back() override;

    QStringList routeStack() const;
    QWidget* currentPage() const;

    // Connected means the link is up; identical repeats are dropped.
    void onConnectivity(bool connected);

signals:
    void bootFinished(bool signedIn);

private:
    QWidget* build(const QString& page, const docdb::Map& args);

    QStackedWidget* stack_;
    QStringList routes_;
    QPointer<platform::Reachability> reachability_;
    int lastConnected_ = -1;
};

// The order-statistics back-fill run after start-up and on reconnection. It has nothing to do
// until orders exist; a call while one runs joins it.
void runOrderStatsMigration();
