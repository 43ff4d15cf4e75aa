/*
 * Assembles the shell's own drawer entries as one ScreensFace. Each entry ties a feature and a
 * required user action to a label key, an icon and the route to open. The entries that differ from
 * the common form are written out in full.
 */
#include "shell/ui/shell_screens.h"

#include "shell/shell_icons.h"
#include "shell/shell_routes.h"

namespace {
using F = DrawerMenuFeature;
using A = UserAction;
namespace R = ModuleRoutes;
namespace I = ShellIcons;
}  // namespace

ScreensFace shellScreens() {
    // Fills in what the plain module entries share: they open by pushing their route for the
    // current shop. The label goes through fromLatin1, so keys must stay plain ASCII or Latin-1.
    const auto entry = [](int number, F feature, const char* label, const QString& icon, UserAction action, const QString& route) {
        return DrawerItem{number, feature, {QString::fromLatin1(label)}, icon, action, DrawerOpen::pushForShop, route, true};
    };
    return {QStringLiteral("shell"),
            [] {},
            {entry(5, F::hrModule, "hr_module", I::hr, A::consulterLesEmployes, R::rhDashboard),
             entry(6, F::immoModule, "immo", I::immo, A::consulterBiensImmobiliers, R::immobilierDashboard),
             entry(7, F::camionsModule, "camions_module", I::camions, A::consulterCamions, R::camionsDashboard),
             entry(10, F::coupons, "coupons", I::coupons, A::consulterLesVentes, R::coupons),
             entry(13, F::inventory, "inventory", I::inventory, A::voirInventaire, R::inventaires),
             // Shown to whom the hub opens: who may see the site or manage it.
             {18, F::vitrineModule, {QStringLiteral("ma_vitrine_hub_title")}, I::vitrine, A::consulterSiteVitrine, DrawerOpen::pushForShop,
              R::maVitrine, false, {}, false, A::gererSiteVitrine},
             {24, F::logout, {QStringLiteral("logout")}, I::logout, std::nullopt, DrawerOpen::logout, QString(), false}},
            {}};
}
