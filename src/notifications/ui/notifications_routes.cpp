#include "notifications/ui/notifications_routes.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "notifications/boutique_fcm_service.h"
#include "notifications/boutique_notification_service.h"
#include "notifications/ui/notification_bell.h"
#include "notifications/ui/notifications_page.h"
#include "orders/commande.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_page_frame.h"
#include "shell/ui/module_placeholder_page.h"
#include "ui/route_table.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTimer>

namespace {
QCoro::Task<void> showOrderNumber(QPointer<QLabel> label, QString commandeId) {
    auto find = Commande::find(commandeId);
    const std::optional<Commande> order = co_await find;
    if (!label || !order) co_return;
    label->setText(AppTranslations::trParams(QStringLiteral("notifications_order_number"),
                                             {{QStringLiteral("numero"), order->numeroCommande}}));
    label->show();
}

// Until the order management screen exists: its frame, the bell, and the number of the order
// it was opened on.
QWidget* ordersPlaceholder(const docdb::Map& args, Navigator& nav) {
    QWidget* page = ModulePlaceholder::create(ModuleRoutes::commandes, args, nav);
    auto* frame = qobject_cast<ModulePageFrame*>(page);
    if (frame) frame->addBarWidget(new NotificationBell(ModuleArgs::shopOf(args)));
    const QString commandeId = args.value(ModuleArgs::commandeId).toString();
    if (QWidget* card = page->findChild<QWidget*>(QStringLiteral("placeholderCard")); card && !commandeId.isEmpty()) {
        auto* number = new QLabel(card);
        number->setObjectName(QStringLiteral("orderNumber"));
        number->setTextFormat(Qt::PlainText);
        Theme::setText(number, Theme::tokens().type.title, 800, Theme::Tone::brand);
        number->hide();
        card->layout()->addWidget(number);
        // After the first frame, as the real screen reads it.
        QTimer::singleShot(0, number, [label = QPointer<QLabel>(number), commandeId] {
            runInBackground(showOrderNumber(label, commandeId), logBackgroundFailure(QStringLiteral("order number")));
        });
    }
    runInBackground(BoutiqueFcmService::instance().initForCurrentUser());
    return page;
}
}  // namespace

void registerNotificationRoutes() {
    RouteTable::add(NotificationRoutes::page, [](const docdb::Map& args, Navigator& nav) {
        return new NotificationsPage(nav, ModuleArgs::shopOf(args).value_or(Boutique()));
    });
    RouteTable::add(ModuleRoutes::commandes, [](const docdb::Map& args, Navigator& nav) { return ordersPlaceholder(args, nav); });
}
