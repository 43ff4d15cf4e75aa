/*
 * Makes the free-invoice editor reachable in two ways, from typed arguments and from a map given
 * under the route name, and both end in the same page inside a module frame. The map is first read
 * into typed arguments, so page creation has one shape to deal with. The services captured at
 * registration are reused for each page opened.
 */
#include "documents/ui/free_invoice_routes.h"

#include "documents/free_invoice_state.h"
#include "documents/ui/free_invoice_page.h"
#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "shell/ui/module_page_frame.h"
#include "ui/route_table.h"

#include <QLabel>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcRoute, "dorvik.documents.free_invoice")

// The point of sale is the bottom bar's second tab.
constexpr int kPointOfSaleTab = 1;

QWidget* create(const FreeInvoiceArgs& a, Navigator& nav, const SaleWrite& writer, CashGuard& guard, ProduitImageLoader& images,
                ToastCenter& toasts, CountryDetector& country) {
    // The page is made before its frame because the frame's title is read from the page's state.
    auto* page = new FreeInvoicePage(a, nav, writer, guard, images, toasts, country);
    ModulePageSetup setup;
    setup.title = page->state().pageTitle();
    setup.shop = a.boutique;
    setup.withDrawer = a.fromBottom;
    setup.tabIndex = kPointOfSaleTab;
    auto* frame = new ModulePageFrame(nav, setup, page);
    frame->setProperty("route", FreeInvoiceRoutes::route);
    if (!isMobile()) {
        // The bar action holds a QPointer, so a trigger after the page is gone does nothing.
        QPointer<FreeInvoicePage> p(page);
        frame->addBarAction(QStringLiteral("check"), QStringLiteral("saveInvoice"), AppTranslations::tr(QStringLiteral("save")), [p] {
            if (p) p->startSave();
        });
    }
    return frame;
}

QWidget* createByName(const docdb::Map& args, Navigator& nav, const SaleWrite& writer, CashGuard& guard,
                      ProduitImageLoader& images, ToastCenter& toasts, CountryDetector& country) {
    FreeInvoiceArgs a;
    try {
        a = FreeInvoiceArgs::fromMap(args, writer.clock());
    } catch (const std::exception& e) {
        // Arguments that cannot be read are logged and give a centred error label, so the caller
        // still gets a widget to show.
        qCWarning(lcRoute) << "free invoice arguments not read:" << e.what();
        auto* l = new QLabel(AppTranslations::tr(QStringLiteral("error")));
        l->setAlignment(Qt::AlignCenter);
        return l;
    }
    return create(a, nav, writer, guard, images, toasts, country);
}

}  // namespace

void registerFreeInvoiceRoutes(SaleWrite writer, std::shared_ptr<CashGuard> guard, ProduitImageLoader& images, ToastCenter& toasts,
                               CountryDetector& country) {
    // guard is captured as a shared_ptr and lives as long as the route does; images, toasts and
    // country are captured by reference and must outlive it.
    RoutePages<FreeInvoiceArgs>::add([writer, guard, &images, &toasts, &country](const FreeInvoiceArgs& args, Navigator& nav) {
        return create(args, nav, writer, *guard, images, toasts, country);
    });
    RouteTable::add(FreeInvoiceArgs::route, [writer, guard, &images, &toasts, &country](const docdb::Map& args, Navigator& nav) {
        return createByName(args, nav, writer, *guard, images, toasts, country);
    });
}
