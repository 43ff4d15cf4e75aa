/*
 * Builds a page of tappable cards once, in the constructor, and hands it to a module frame that
 * fills the widget. The shop decides whether the banner comes first, and the session's rights
 * decide which cards follow; a user with neither right gets no card. The session is read only
 * during construction, so a later change of rights shows once the page is built again.
 */
#include "hr/ui/rh_hub_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "hr/ui/hr_routes.h"
#include "hr/ui/rh_missing_entreprise_banner.h"
#include "session/session_user_source.h"
#include "shell/ui/module_page_frame.h"
#include "ui/icons.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Lays out icon, two texts and chevron in a parentless widget, then passes it with the tap action
// to listCard, which returns the card. The texts take the spare width, which keeps the chevron at
// the right edge.
QWidget* rhHubEntry(const QString& icon, const QString& title, const QString& subtitle, std::function<void()> onTap) {
    auto* inner = new QWidget;
    auto* h = new QHBoxLayout(inner);
    h->setContentsMargins(16, 12, 16, 12);
    h->setSpacing(12);
    h->addWidget(Icons::label(icon, Theme::brand, 28, inner));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* t = new QLabel(title, inner);
    Theme::setText(t, 16, 700, Theme::Tone::ink);
    texts->addWidget(t);
    auto* s = new QLabel(subtitle, inner);
    s->setWordWrap(true);
    Theme::setText(s, 13, 500, Theme::Tone::slate);
    texts->addWidget(s);
    h->addLayout(texts, 1);
    h->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 22, inner));
    QWidget* card = ModulePageUi::listCard(inner, std::nullopt, QMargins(0, 6, 0, 6), std::move(onTap));
    card->setCursor(Qt::PointingHandCursor);
    return card;
}
}  // namespace

RhHubPage::RhHubPage(const SessionUserSource& session, Boutique shop, bool withDrawer, Navigator& nav, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RhHubPage"));
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(8);
    // A missing id and one that is not a string both count as no company.
    if (!shop.entreprise.value(QStringLiteral("id")).isString()) v->addWidget(new RhMissingEntrepriseBanner(content));
    if (session.can(UserAction::consulterLesEmployes)) {
        // The tap comes after the constructor has returned, so the lambda keeps its own copy of
        // the shop and a pointer to the navigator, which must outlive the card.
        Navigator* n = &nav;
        QWidget* employes = rhHubEntry(QStringLiteral("people"), AppTranslations::tr(QStringLiteral("employees")),
                                       AppTranslations::tr(QStringLiteral("hr_hub_employees_sub")),
                                       [n, shop] { n->pushPage(EmployesPageArgs{shop}); });
        employes->setObjectName(QStringLiteral("rhHubEmployes"));
        v->addWidget(employes);
    }
    if (session.can(UserAction::gererPointages)) {
        Navigator* n = &nav;
        QWidget* devices = rhHubEntry(QStringLiteral("fingerprint"), AppTranslations::tr(QStringLiteral("biometric_devices")),
                                      AppTranslations::tr(QStringLiteral("hr_hub_biometric_devices_sub")),
                                      [n, shop] { n->pushPage(PointageDevicesPageArgs{shop}); });
        devices->setObjectName(QStringLiteral("rhHubPointageDevices"));
        v->addWidget(devices);
    }
    // Takes the spare height, so the cards stay together at the top.
    v->addStretch(1);
    ModulePageSetup setup;
    setup.title = AppTranslations::tr(QStringLiteral("hr_module"));
    setup.shop = shop;
    setup.withDrawer = withDrawer;
    auto* frame = new ModulePageFrame(nav, setup, content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
}
