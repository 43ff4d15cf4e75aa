#pragma once

#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "docdb/database.h"
#include "foundation/query_list_model.h"
#include "session/boutique.h"
#include "stock/emplacement_stock.h"
#include "stock/stock_sources.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The product chooser of the stock forms, without its widgets: a shop's stock-tracked products
// with their stock at one place, narrowed by a search text and a category, ticked on and off or
// picked by barcode. The view is MouvementProduitPicker (stock/ui/mouvement_produit_picker.h).
//
// The embedding form owns the selection. The picker never changes it itself: every tap, the
// clear-all chip and a successful scan call onSelectionChanged with a fresh list, and the form
// hands the list it keeps back with setSelection() (usually the one it just received).
//
//   location: none or the shop floor ("rayon") shows each product's own "stock"; a warehouse
//   (type "entrepot" with a warehouse id) shows that warehouse's quantity, 0 without a row.
class ProduitPickerState : public QObject {
    Q_OBJECT
public:
    using SelectionChanged = std::function<void(std::vector<Produit>)>;

    // The list's rows (QueryListModel roles): Qt::DisplayRole the name, SubtitleRole
    // "category · Stock: n", and these.
    enum Role {
        StockRole = QueryListModel::FirstAreaRole,  // qint64, at the picker's place
        SelectedRole,                               // bool
        ImageRole,                                  // the trimmed "image" address
    };

    ProduitPickerState(StockSources sources, Boutique shop, std::vector<Produit> selection, SelectionChanged onSelectionChanged,
                       std::optional<EmplacementStock> location = std::nullopt, QObject* parent = nullptr);
    ~ProduitPickerState() override;

    const StockSources& sources() const { return sources_; }
    const Boutique& shop() const { return shop_; }
    const std::vector<Produit>& selection() const { return selection_; }
    void setSelection(std::vector<Produit> selection);
    bool isSelected(const QString& produitId) const;
    // A warehouse place: given, not "rayon", and with a warehouse id.
    bool atWarehouse() const { return warehouseId_.has_value(); }

    // "3 articles": the count and the lower-case word.
    QString headerText() const;

    // Read once on opening; a failed read leaves only the all-categories chip.
    const std::vector<Categorie>& categories() const { return categories_; }
    const std::optional<QString>& categoryId() const { return categoryId_; }
    // None: all categories. Choosing the chosen one again keeps it.
    void chooseCategory(std::optional<QString> categoryId);

    const QString& search() const { return search_; }
    void setSearch(const QString& text);

    // The live list for the current search and category; replaced (listChanged) when either
    // changes. Only stock-tracked products.
    QueryListModel* products() const { return products_.get(); }
    bool loaded() const { return products_ && products_->isLoaded(); }
    Produit produitAt(int row) const;
    qint64 stockOf(const Produit& p) const;
    QString subtitleOf(const Produit& p) const;
    // The empty list's text: the search term named, or "no_product_available".
    QString emptyText() const;
    // The empty list offers the product editor: nothing searched or filtered, and the session
    // user may add products.
    bool offersProductCreation() const;

    void toggle(const Produit& p);
    void toggleRow(int row);
    void clearAll();
    // The first stock-tracked product of the shop holding an equivalent barcode: appended
    // unless already selected; none found: the "no_product_for_barcode" toast.
    QCoro::Task<void> scan(QString code);

    // The error toast (title, text); the view shows it.
    std::function<void(const QString& title, const QString& text)> errorToast = [](const QString&, const QString&) {};

signals:
    void selectionChanged();
    void categoriesChanged();
    void listChanged();   // a new model: the search or the category changed
    void stocksChanged(); // the warehouse's rows changed
    void loadedChanged();

private:
    docdb::Query baseQuery(const QString& search, const std::optional<QString>& categoryId) const;
    void restartList();
    void emitSelection(std::vector<Produit> next);
    QVariant format(const docdb::DocumentSnapshot& doc, int role) const;
    static QCoro::Task<void> loadCategories(QPointer<ProduitPickerState> self, docdb::Query query);
    static QCoro::Task<void> lookUp(QPointer<ProduitPickerState> self, docdb::Query query, QString code);

    StockSources sources_;
    Boutique shop_;
    std::vector<Produit> selection_;
    SelectionChanged onSelectionChanged_;
    std::optional<QString> warehouseId_;
    std::vector<Categorie> categories_;
    std::optional<QString> categoryId_;
    QString search_;
    std::unique_ptr<QueryListModel> products_;
    QHash<QString, qint64> warehouseStock_;
    docdb::ListenerRegistration warehouseListener_;
};
