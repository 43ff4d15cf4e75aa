/*
 * Describes the profile module as one drawer entry plus a callback that registers its route;
 * nothing is registered until that callback runs, and toasts, captured by reference, must still
 * exist then.
 */
#include "profile/ui/profile_screens.h"

#include "profile/ui/profile_routes.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"

namespace {
using F = DrawerMenuFeature;
using A = UserAction;
namespace R = ModuleRoutes;
namespace I = ShellIcons;
}  // namespace

ScreensFace profileScreens(std::function<ProfilPageSources()> sources, SmsReportService sms, ToastCenter& toasts) {
    return {QStringLiteral("profile"),
            [sources, sms, &toasts] { registerProfileRoutes(sources, sms, toasts); },
            {{23, F::myAccount, {QStringLiteral("my_account")}, I::myAccount, std::nullopt, DrawerOpen::push, R::profil, false}},
            {}};
}
