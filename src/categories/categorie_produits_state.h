#pragma once

#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "catalogue/produit_bulk_writer.h"
#include "catalogue/produit_editor_args.h"
#include "categories/categorie_page_state.h"
#include "foundation/device_helpers.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

// A product tile's stock badge, for tracked products only: the first rule that holds wins.
struct CategorieStockBadge {
    enum class Tone { red, orange, green };
    QString text;
    Tone tone = Tone::green;
};

namespace CategorieProduitsRules {
std::optional<CategorieStockBadge> stockBadge(const Produit& p);
// 2 columns of 0.6 on a phone; else the grid size of the width with a column less, its ratio
// plus 0.15 (900 gives 4 of 0.73, below 480 one column).
GridSize gridShape(bool phone, double width);
}  // namespace CategorieProduitsRules

// The products panel of the category page without its widgets: the selected category's
// products as a live grid, 15 a page, started again when the selection changes; the
// per-product actions of the quick actions sheet; the products the price action opens.
class CategorieProduitsState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 15;
    static inline const QString imageTag = QStringLiteral("produits.bulkImage");

    CategorieProduitsState(CategoriePageState& page, ProduitBulkWriter writer, QObject* parent = nullptr);
    ~CategorieProduitsState() override;

    const Boutique& shop() const { return page_.shop(); }
    // The selected category's products; none before a category is chosen.
    QueryListModel* grid() const { return grid_.get(); }
    std::optional<Produit> produitAt(int row) const;
    // "n article" / "n articles", the page's count of the category.
    QString countText() const;
    bool mayAddProduct() const;
    // The editor's arguments for a new product of the selected category.
    std::optional<ProduitEditorArgs> addProductArgs() const;

    // The wait, then the cut-out as the product's picture; the toasts tell the outcome.
    QCoro::Task<bool> removeBackground(Produit produit);
    // The other products of the product's category, read once.
    QCoro::Task<std::vector<Produit>> copyTargets(Produit source) const;
    // The targets take the source's picture address; no file is copied. Silent on success.
    QCoro::Task<void> copyImage(Produit source, std::vector<Produit> targets);
    // The category's products for the price wizard: none when it has none or cannot be read
    // (told by a toast).
    QCoro::Task<std::optional<std::vector<Produit>>> productsForPrices(Categorie categorie);

signals:
    void gridReplaced();
    void waitRequested(bool shown);
    void toast(bool success, const QString& message, const QString& title);

private:
    void restart();

    CategoriePageState& page_;
    ProduitBulkWriter writer_;
    std::unique_ptr<QueryListModel> grid_;
    QString gridCategory_;
};
