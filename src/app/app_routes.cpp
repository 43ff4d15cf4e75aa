#include "app/app_routes.h"

#include "app/dashboard_placeholder.h"
#include "app/dorvik_pos.h"
#include "session/auth_navigator.h"
#include "session/local_session.h"
#include "session/ui/auth_pages.h"
#include "ui/offline_wifi_app_bar_button.h"

#include <QApplication>

void registerAppRoutes() {
    const QStringList authRoutes = {AuthRoutes::login,      AuthRoutes::verifyPhone,  AuthRoutes::forgotPassword,
                                    AuthRoutes::validation, AuthRoutes::registration, AuthRoutes::resetPassword};
    for (const QString& route : authRoutes) {
        DorvikPos::registerRoute(route, [route](const docdb::Map& args, AuthNavigator& nav) {
            return withOfflineWifiIcon(AuthPages::create(route, args, nav));
        });
    }
    DorvikPos::registerRoute(AuthRoutes::dashboard, [](const docdb::Map&, AuthNavigator& nav) {
        return withOfflineWifiIcon(new DashboardPlaceholderPage(nav));
    });
    // A disabled account seen by a refresh ends on the sign-in page.
    LocalSession::setSignedOutHandler([] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* pos = qobject_cast<DorvikPos*>(w)) pos->replaceAll(AuthRoutes::login);
    });
    LocalSession::setMigrationScheduler([] { runOrderStatsMigration(); });
}
