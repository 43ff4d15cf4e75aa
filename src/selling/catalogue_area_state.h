#pragma once

#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "selling/catalogue_scan_intake.h"
#include "selling/selling_types.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class SellingController;

// The catalogue half of the selling screen without widgets: the categories it is handed, the
// selected one, the search suggestions and the product-chosen action, over the controller.
class CatalogueAreaState : public QObject, public CatalogueSellingHooks {
    Q_OBJECT
public:
    using ErrorToast = std::function<void(QString title, QString message)>;
    CatalogueAreaState(SellingController& controller, ErrorToast errorToast, QObject* parent = nullptr);

    SellingController& controller() { return controller_; }

    void setCategories(QList<Categorie> categories);
    const QList<Categorie>& categories() const { return categories_; }
    // Once the first list came and it holds nothing to sell.
    bool emptyCatalogue() const { return categoriesRead_ && categories_.isEmpty(); }
    // Asked at each drawing: the session user may add products.
    bool canCreateProduct() const;
    // The product editor's create form for this shop.
    void createProduct();
    // Tracked products without stock are not shown: how many there are, once known, said with
    // the way to the stock movements for whoever may add stock.
    void setOutOfStockCount(int count);
    int outOfStockCount() const { return outOfStock_; }
    QString outOfStockNotice() const;
    bool canAddStock() const;
    void openStockMovements();

    int selectedIndex() const { return selected_; }
    void select(int index);
    // The category whose products are shown: the selected index clamped to the list.
    std::optional<Categorie> shownCategory() const;
    // The list on a phone, else the saved mode.
    ProduitViewMode effectiveMode(bool mobile) const;
    // The saved mode: the one switched to here, else the one the controller read at start-up.
    ProduitViewMode savedMode() const;
    // Grid becomes table, anything else grid; kept in the local store and, without waiting,
    // on the signed-in user's document.
    void toggleViewType();
    // A new key means a new panel: first page, scrolled to the top.
    QString panelKey(bool mobile) const;

    // The products for a typed text, once the search list is loaded (at most 50).
    QCoro::Task<QList<Produit>> suggestionsFor(QString text);
    // A tap, a scan or a picked suggestion.
    void choose(const Produit& produit);

    // CatalogueSellingHooks
    QCoro::Task<std::optional<Produit>> produitByBarcode(QString code) override;
    void productChosen(const Produit& produit) override { choose(produit); }
    void showError(const QString& titleKey, const QString& messageKey) override;

signals:
    void changed();

private:
    SellingController& controller_;
    ErrorToast errorToast_;
    QList<Categorie> categories_;
    bool categoriesRead_ = false;
    int selected_ = 0;
    int outOfStock_ = 0;
    std::optional<ProduitViewMode> switched_;
};
