/*
 * Builds a section of tappable cards that lead from a shop to its users and its roles. Each tap
 * pushes a route with the same shop arguments, so the target page opens on that shop.
 */
#include "shell/ui/shop_team_tiles.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "roles/user_action.h"
#include "session/utilisateur.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ShopTeamTiles {

namespace {
// The key is used twice, as the card's object name and as the translation key of its text.
QWidget* tile(const QString& key, const QString& icon, std::function<void()> onTap) {
    auto* card = new Card;
    card->setObjectName(key);
    card->setTappable(true);
    auto* l = new QHBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    // The shadow is drawn inside the card's own rectangle, so its margins are added to the
    // padding: with a left shadow margin of 6 the content would start at 20.
    l->setContentsMargins(sm.left() + 14, sm.top() + 12, sm.right() + 14, sm.bottom() + 12);
    l->setSpacing(12);
    l->addWidget(Icons::label(icon, Theme::brand, 22, card));
    l->addWidget(HeadingKit::label(AppTranslations::tr(key), HeadingKit::heading(15), card), 1);
    l->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 20, card));
    QObject::connect(card, &Card::tapped, card, std::move(onTap));
    return card;
}
}  // namespace

QWidget* create(const Boutique& shop, Navigator& nav) {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("config_section_team"));
    section->setMaximumWidth(560);
    auto* l = new QVBoxLayout(section);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(HeadingKit::sectionTitle(AppTranslations::tr(QStringLiteral("config_section_team")), section));
    const docdb::Map args = ModuleArgs::forShop(shop);
    l->addWidget(tile(QStringLiteral("users"), ShellIcons::users, [&nav, args] { nav.push(ModuleRoutes::utilisateurs, args); }));
    // The right is read once, while the section is built. With nobody signed in, or without the
    // right to manage users, the users tile stands alone.
    const std::optional<Utilisateur> me = Utilisateur::auth();
    if (me && me->can(UserAction::gererLesUtilisateurs))
        l->addWidget(tile(QStringLiteral("roles_permissions"), ShellIcons::roles,
                          [&nav, args] { nav.push(ModuleRoutes::rolePermissions, args); }));
    return section;
}

}  // namespace ShopTeamTiles
