/*
 * Opens a shop's settings sheets, either straight over a given widget or through a route that
 * first puts an empty page under them. Both ways end in open(), which takes the stored copy of the
 * shop and picks the sheet. The route keeps its own copy of ShopSettingsUi, but that struct holds
 * mostly references, so the services behind it must outlive the registration.
 */
#include "shop_admin/ui/shop_settings_routes.h"

#include "foundation/navigator.h"
#include "session/local_session.h"
#include "session/session_services.h"
#include "shop_admin/ui/shop_settings_sheets.h"
#include "shell/ui/module_page_frame.h"
#include "shop_admin/shop_settings_service.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ShopSettingsSheets {

void open(const ShopSettingsUi& ui, QWidget* host, const Boutique& shop, ShopSettingsSheet sheet, Navigator* nav) {
    // When the local store has no shop with this id, the caller's copy is used instead.
    const Boutique fresh = LocalSession::getLocalBoutiqueById(ui.service.sessionServices().store, shop.id).value_or(shop);
    // Without a default case, a compiler can warn when a new sheet has no branch here.
    switch (sheet) {
    case ShopSettingsSheet::otherSettings: showOtherSettings(ui.service, ui.toasts, host, fresh); break;
    case ShopSettingsSheet::invoiceFooter: showInvoiceFooter(ui.service, ui.toasts, host, fresh, ui.picker); break;
    case ShopSettingsSheet::bank: showBank(ui.service, ui.toasts, host, fresh); break;
    case ShopSettingsSheet::currency: showCurrency(ui.service, ui.dialogs, ui.toasts, host, fresh); break;
    case ShopSettingsSheet::djomy: openCredentialSheet(ui.service, ui.guard, ui.toasts, host, fresh, CredentialSheet::djomy, ui.metaGraphHost, nav); break;
    case ShopSettingsSheet::whatsapp:
        openCredentialSheet(ui.service, ui.guard, ui.toasts, host, fresh, CredentialSheet::whatsapp, ui.metaGraphHost, nav);
        break;
    case ShopSettingsSheet::sms: openCredentialSheet(ui.service, ui.guard, ui.toasts, host, fresh, CredentialSheet::sms, ui.metaGraphHost, nav); break;
    }
}

}  // namespace ShopSettingsSheets

void registerShopSettingsRoutes(ShopSettingsUi ui) {
    RoutePages<ShopSettingsSheetRoute>::add([ui](const ShopSettingsSheetRoute& args, Navigator& nav) -> QWidget* {
        ModulePageSetup setup;
        setup.title = args.shop.nom;
        setup.shop = args.shop;
        setup.bottomBar = false;
        auto* frame = new ModulePageFrame(nav, setup, new QWidget);
        frame->setObjectName(QStringLiteral("shopSettingsSheetPage"));
        // The zero timer fires after this builder has returned, so it works on copies of args and
        // ui. It is dropped if the frame, its context object, is destroyed first. The navigator is
        // held by plain pointer and must still exist then.
        QPointer<QWidget> guard(frame);
        Navigator* n = &nav;
        // Once the page is on screen, the sheet over it.
        QTimer::singleShot(0, frame, [ui, args, guard, n] {
            if (guard) ShopSettingsSheets::open(ui, guard, args.shop, args.sheet, n);
        });
        return frame;
    });
}
