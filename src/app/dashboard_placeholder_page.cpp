/*
 * Builds the welcome page: a card with the user's name, the shop and a sign-out button, set in the
 * frame that carries the title, the drawer and the notification bell. Building it also starts the
 * listener for changes to the user and the push set-up. Signing out ends the session in the
 * background, then sends the navigator to the sign-in page.
 */
#include "app/dashboard_placeholder_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "notifications/boutique_fcm_service.h"
#include "notifications/ui/notification_bell.h"
#include "session/auth_routes.h"
#include "session/boutique_keys.h"
#include "session/local_session.h"
#include "session/utilisateur.h"
#include "shell/drawer_menu_config.h"
#include "shell/ui/module_page_frame.h"
#include "ui/theme.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The page may be gone by the time the session has ended, so it is held by a QPointer and the
// navigator is touched only if it is still there. If ending the session throws, the sign-in page
// is not opened.
QCoro::Task<void> signOutThenLogin(QPointer<DashboardPlaceholderPage> page, Navigator* nav) {
    co_await LocalSession::disconnectSession();
    if (page) nav->replaceAll(AuthRoutes::login);
}
}  // namespace

// Without a user the page is still built whole, with an empty name in the greeting and an empty
// shop line.
DashboardPlaceholderPage::DashboardPlaceholderPage(Navigator& navigator, const std::optional<Utilisateur>& user,
                                                   QWidget* parent)
    : QWidget(parent), nav_(navigator) {
    setObjectName(QStringLiteral("dashboardPage"));

    // Made without a parent; it gets one when the layout that holds it is added to the content's
    // layout below.
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("welcomeCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(card, "heroCard");
    card->setMaximumWidth(560);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(32, 32, 32, 32);
    cardLayout->setSpacing(12);
    auto* hello = new QLabel(AppTranslations::trParams(QStringLiteral("dashboard_welcome"),
                                                       {{QStringLiteral("name"), user ? user->nom : QString()}}),
                             card);
    hello->setWordWrap(true);
    Theme::setLook(hello, "headline");
    // A shop record without a name gives an empty text here, not an error.
    const QString shop = user ? user->boutique.value(BoutiqueKeys::nom).toString() : QString();
    auto* shopLine = new QLabel(shop, card);
    shopLine->setObjectName(QStringLiteral("shopName"));
    Theme::setText(shopLine, Theme::tokens().type.large, 600, Theme::Tone::slate);
    auto* soon = new QLabel(AppTranslations::tr(QStringLiteral("dashboard_coming_soon")), card);
    soon->setWordWrap(true);
    soon->setMinimumHeight(48);
    // The size comes from a look: a font set in code beside a sheet's could be measured in one
    // and drawn in the other.
    Theme::setLook(soon, "mutedMedium");
    auto* logout = new QPushButton(AppTranslations::tr(QStringLiteral("logout")), card);
    logout->setObjectName(QStringLiteral("logoutButton"));
    logout->setMinimumHeight(48);
    logout->setCursor(Qt::PointingHandCursor);
    Theme::setLook(logout, "solid wide");
    Theme::setTone(logout, Theme::Tone::brand);
    connect(logout, &QPushButton::clicked, this, &DashboardPlaceholderPage::signOut);
    cardLayout->addWidget(hello);
    cardLayout->addWidget(shopLine);
    cardLayout->addWidget(soon);
    cardLayout->addSpacing(8);
    cardLayout->addWidget(logout, 0, Qt::AlignLeft);

    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(24, 32, 24, 24);
    // The card takes the width up to its maximum, centred: an aligned widget would keep its
    // hint's width, too narrow on a desktop, too wide for a phone once the text is held open.
    auto* centred = new QHBoxLayout;
    // The card alone has a stretch factor, so it takes the width first and the spacers share what
    // its maximum leaves. With 952 pixels inside the margins the card gets 560 and each side 196;
    // with 312 the card gets them all.
    centred->addStretch(0);
    centred->addWidget(card, 1);
    centred->addStretch(0);
    body->addLayout(centred);
    // Takes the height left over, so the card stays at the top instead of being spread down the
    // page.
    body->addStretch(1);

    // The dashboard offers the drawer with its own shop and the bar without an index.
    ModulePageSetup setup;
    setup.title = AppTranslations::tr(QStringLiteral("dashboard"));
    setup.shop = DrawerMenuConfig::contextBoutique();
    setup.withDrawer = true;
    // The frame takes over the content built above, and must exist before the bell can be added to
    // its bar.
    frame_ = new ModulePageFrame(nav_, setup, content, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    frame_->addBarWidget(new NotificationBell);

    // Both calls belong to the construction, so each new instance of the page makes them again.
    // The push set-up runs in the background and does not hold up the page.
    LocalSession::listenUserUpdate();
    runInBackground(BoutiqueFcmService::instance().initForCurrentUser());
}

// Returns at once, so the page stays up and usable until the session has ended; a failure goes to
// the log under "sign-out".
void DashboardPlaceholderPage::signOut() { runInBackground(signOutThenLogin(QPointer<DashboardPlaceholderPage>(this), &nav_),
                    logBackgroundFailure(QStringLiteral("sign-out"))); }
