#include "app/catalogue_entry_routes.h"

#include "categories/ui/categorie_page.h"
#include "product_list/ui/produit_page.h"
#include "shell/selling_entry.h"
#include "shell/shell_session_host.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

#include <functional>

namespace {
// The bottom bar's tab replaced the whole stack with the page: its way back leads home.
// It hands on the host's selling entry and session, or the bar's and drawer's till would do
// nothing here.
class HomeAsBack : public QObject, public Navigator, public SellingEntryHost, public ShellSessionHost {
public:
    // Keeps a reference to the real navigator, which must outlive the page that owns this object.
    explicit HomeAsBack(Navigator& nav) : nav_(nav) {}
    void push(const QString& route, const docdb::Map& args) override { nav_.push(route, args); }
    void replaceAll(const QString& route, const docdb::Map& args) override { nav_.replaceAll(route, args); }
    // Replaces the whole stack: the page may be its sole entry, where an ordinary back would have
    // nothing to return to.
    void back() override { nav_.replaceAll(ShellRoutes::dashboard); }
    QObject* topPage() const override { return nav_.topPage(); }
    QCoro::Task<void> present(ScreenOpening opening) override { return nav_.present(std::move(opening)); }
    void pushOpening(ScreenOpening opening) override { nav_.pushOpening(std::move(opening)); }
    // Asked of the wrapped navigator on each call, so the answer is its current one and not a copy
    // taken when the page was made.
    SellingEntry* sellingEntry() const override { return sellingEntryOf(nav_); }
    const SessionServices* shellSession() const override { return shellSessionOf(nav_); }

private:
    Navigator& nav_;
};

// The bottom bar's tab opens a page with its drawer: its way back leads home.
QWidget* withHomeAsBack(const docdb::Map& args, Navigator& nav, const std::function<QWidget*(Navigator&, bool)>& make) {
    // A missing flag counts as false: the page then gets the real navigator and its back() takes
    // the usual step.
    if (!args.value(ModuleArgs::withDrawer).toBool()) return make(nav, false);
    auto* home = new HomeAsBack(nav);
    // The navigator has to exist before the page, whose constructor takes it. It becomes the
    // page's child only afterwards and so is deleted with it, once the page's own destructor has
    // run.
    QWidget* page = make(*home, true);
    home->setParent(page);
    return page;
}
}  // namespace

void registerCatalogueEntryRoutes(ProduitPageSources products, ExcelService excel, CategoriePageSources categories,
                                  ToastCenter& toasts, BarcodeWedgeFilter* scanner) {
    // The sources and excel are copied into the builder, but toasts is held by reference and must
    // live as long as the route can be opened.
    RouteTable::add(ModuleRoutes::produits, [products, excel, &toasts](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const auto shop = ModuleArgs::shopOf(args);
        // Without a shop there is nothing to list; the null tells the window that no page was
        // made, and it shows a label with the route's name instead.
        if (!shop) return nullptr;
        return withHomeAsBack(args, nav,
                              [&](Navigator& n, bool drawer) { return new ProduitPage(*shop, drawer, n, products, toasts, excel); });
    });
    // Built like the products route, with the scanner captured as a bare pointer that must stay
    // valid just as long.
    RouteTable::add(ModuleRoutes::categories, [categories, &toasts, scanner](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const auto shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        return withHomeAsBack(args, nav, [&](Navigator& n, bool drawer) { return new CategoriePage(*shop, drawer, n, categories, toasts, scanner); });
    });
}

ScreensFace catalogueEntryScreens(ProduitPageSources products, ExcelService excel, CategoriePageSources categories,
                                  ToastCenter& toasts, BarcodeWedgeFilter* scanner) {
    using F = DrawerMenuFeature;
    using A = UserAction;
    namespace R = ModuleRoutes;
    namespace I = ShellIcons;
    // Making the face registers nothing yet: the routes are added when its callback runs, with the
    // copies taken here. The drawer entries name the route they push, while the tab carries none.
    return {QStringLiteral("catalogue"),
            [products, excel, categories, &toasts, scanner] { registerCatalogueEntryRoutes(products, excel, categories, toasts, scanner); },
            {{11, F::categories, {QStringLiteral("categories")}, I::categories, A::consulterLesCategories, DrawerOpen::pushForShop,
              R::categories, true},
             {12, F::articles, {QStringLiteral("articles")}, I::articles, A::consulterLesProduits, DrawerOpen::pushForShop, R::produits, true}},
            {{5, {QStringLiteral("articles")}, I::articles, A::consulterLesProduits}}};
}
