/*
 * Builds one shop's menu: a bar and header, then a scrolling column of cards that lead to the
 * module's pages. Which cards exist is decided once, in the constructor, from the session's
 * rights, so a change of rights shows only on a newly built page. Each card holds its own tap
 * handler, and the handlers do nothing but ask the navigator to push a page or open the settings
 * sheet with the shop the page was built for.
 */
#include "real_estate/ui/immo_hub_page.h"

#include "foundation/navigator.h"
#include "real_estate/immo_permissions.h"
#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_routes.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The handler is moved into the connection with the card as its context, so it lives exactly as
// long as the card. The card has no parent yet: the layout that receives it gives it one.
QWidget* immoHubEntry(const QString& name, const QString& icon, const QString& title, std::function<void()> onTap) {
    Card* c = ImmobilierTheme::card();
    c->setObjectName(name);
    c->setTappable(true);
    QObject::connect(c, &Card::tapped, c, [onTap = std::move(onTap)] { onTap(); });
    auto* row = new QHBoxLayout(c);
    // The shadow's margins come on top of the padding, so the 16 and 14 pixels count from the
    // card's edge and not from its shadow's.
    row->setContentsMargins(Card::shadowMargins() + QMargins(16, 14, 16, 14));
    row->setSpacing(12);
    row->addWidget(Icons::label(icon, Theme::brand, 24, c));
    // The stretch of 1 gives the title all spare width, which keeps the chevron at the right edge.
    row->addWidget(HeadingKit::label(title, ImmobilierTheme::title(15)), 1);
    row->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 20, c));
    return c;
}
}  // namespace

ImmoHubPage::ImmoHubPage(ImmoUiSources sources, Boutique shop, Navigator& nav, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("immoHubPage"));
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(new ImmoAppBar(nav, QStringLiteral("Immobilier"), shop.nom, {}, nullptr, this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(8);
    const ImmoPermissions can(sources.immo.session);
    list->addWidget(new ImmoHeroHeader(shop.nom, QStringLiteral("Biens, locataires, contrats et loyers"), nullptr, false, body));
    // The handlers copy the shop, because the constructor's parameter is gone by the time of a
    // tap, but hold the navigator by reference, so it must outlive this page.
    if (can.canConsultBiens())
        list->addWidget(immoHubEntry(QStringLiteral("immoHubBiens"), QStringLiteral("apartment"), QStringLiteral("Biens immobiliers"),
                                     [&nav, shop] { nav.pushPage(ImmoBiensPageArgs{shop}); }));
    if (can.canConsultActeurs())
        list->addWidget(immoHubEntry(QStringLiteral("immoHubActeurs"), QStringLiteral("people"), QStringLiteral("Acteurs"),
                                     [&nav, shop] { nav.pushPage(ImmoActeursPageArgs{shop}); }));
    if (can.canConsultContrats())
        list->addWidget(immoHubEntry(QStringLiteral("immoHubContrats"), QStringLiteral("description"), QStringLiteral("Contrats"),
                                     [&nav, shop] { nav.pushPage(ImmoContratsPageArgs{shop}); }));
    // One right governs three cards here: payments, calendar and alerts appear or stay away
    // together.
    if (can.canConsultTransactions()) {
        list->addWidget(immoHubEntry(QStringLiteral("immoHubTransactions"), QStringLiteral("payments"), QStringLiteral("Paiements"),
                                     [&nav, shop] { nav.pushPage(ImmoTransactionsPageArgs{shop}); }));
        list->addWidget(immoHubEntry(QStringLiteral("immoHubCalendrier"), QStringLiteral("event"), QStringLiteral("Calendrier"),
                                     [&nav, shop] { nav.pushPage(ImmoCalendrierPageArgs{shop}); }));
        list->addWidget(immoHubEntry(QStringLiteral("immoHubAlertes"), QStringLiteral("notifications"), QStringLiteral("Alertes"),
                                     [&nav, shop] { nav.pushPage(ImmoAlertesPageArgs{shop}); }));
    }
    if (can.canGenerateDocuments())
        list->addWidget(immoHubEntry(QStringLiteral("immoHubFacture"), QStringLiteral("receipt_long"), QStringLiteral("Paramètres facture"),
                                     [&nav, shop] {
                                         // This entry opens a sheet that gives an answer instead
                                         // of pushing a page. The answer is not read here, and the
                                         // cast only marks the variable as unused on purpose.
                                         auto opening = nav.open<ImmoFactureSettingsScreen>({shop});
                                         (void)opening;
                                     }));
    // Takes the height left over, so that a user with few rights sees the cards at the top and not
    // spread out.
    list->addStretch(1);
    scroll->setWidget(body);
    v->addWidget(scroll, 1);
}
