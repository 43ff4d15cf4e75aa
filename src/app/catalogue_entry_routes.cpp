#include "app/catalogue_entry_routes.h"

#include "catalogue/catalogue_rights.h"
#include "catalogue/produit_editor_args.h"
#include "catalogue/editor/ui/editor_sheets.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "product_list/ui/produit_page.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_page_frame.h"
#include "ui/module_page_ui.h"
#include "ui/route_table.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {
QString T(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

void openCategorySheet(QPointer<QWidget> host, Boutique shop) {
    runInBackground([](QPointer<QWidget> host, Boutique shop) -> QCoro::Task<void> {
        if (!host) co_return;
        auto sheet = EditorSheets::showCreateCategorySheet(std::move(shop), host, QStringLiteral("create_category_entry_hint"));
        co_await sheet;
    }(std::move(host), std::move(shop)), logBackgroundFailure(QStringLiteral("category sheet")));
}

// The bottom bar's tab replaced the whole stack with the page: its way back leads home.
class HomeAsBack : public QObject, public Navigator {
public:
    explicit HomeAsBack(Navigator& nav) : nav_(nav) {}
    void push(const QString& route, const docdb::Map& args) override { nav_.push(route, args); }
    void replaceAll(const QString& route, const docdb::Map& args) override { nav_.replaceAll(route, args); }
    void back() override { nav_.replaceAll(ShellRoutes::dashboard); }
    QObject* topPage() const override { return nav_.topPage(); }
    QCoro::Task<void> present(ScreenOpening opening) override { return nav_.present(std::move(opening)); }
    void pushOpening(ScreenOpening opening) override { nav_.pushOpening(std::move(opening)); }

private:
    Navigator& nav_;
};

// The category sheet opens at once; the page under it offers it again for the next one.
QWidget* categoriesPage(const Boutique& shop, Navigator& nav) {
    QWidget* action = nullptr;
    const bool may = CatalogueRights::sessionUserMay(UserAction::ajouterModifierCategorie);
    QPushButton* create = nullptr;
    if (may) {
        create = new QPushButton(T("create_category"));
        create->setObjectName(QStringLiteral("createCategory"));
        create->setProperty("look", QStringLiteral("primary"));
        create->setCursor(Qt::PointingHandCursor);
        action = create;
    }
    QWidget* content = ModulePageUi::emptyState(ShellIcons::categories, T("create_category"), action,
                                                T(may ? "create_category_entry_hint" : "action_not_permitted"));
    ModulePageSetup setup;
    setup.title = T("categories");
    setup.shop = shop;
    setup.bottomBar = false;
    auto* frame = new ModulePageFrame(nav, setup, content);
    frame->setObjectName(QStringLiteral("categoriesEntryPage"));
    if (create) {
        QPointer<QWidget> host(frame);
        QObject::connect(create, &QPushButton::clicked, frame, [host, shop] { openCategorySheet(host, shop); });
        // After the push has shown the page, so the sheet covers it rather than the screen before.
        QTimer::singleShot(0, frame, [host, shop] { openCategorySheet(host, shop); });
    }
    return frame;
}
}  // namespace

void registerCatalogueEntryRoutes(ProduitPageSources products) {
    RouteTable::add(ModuleRoutes::produits, [products](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const auto shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        if (!args.value(ModuleArgs::withDrawer).toBool()) return new ProduitPage(*shop, false, nav, products);
        auto* home = new HomeAsBack(nav);
        auto* page = new ProduitPage(*shop, true, *home, products);
        home->setParent(page);
        return page;
    });
    RouteTable::add(ModuleRoutes::categories, [](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const auto shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        return categoriesPage(*shop, nav);
    });
}
