#pragma once

#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "catalogue/produit_bulk_writer.h"
#include "catalogue/produit_editor_args.h"
#include "categories/categorie_switches.h"
#include "session/boutique.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// What the category's actions open; the page answers with its sheets and routes, tests with a
// script. Each is opened once the actions sheet has closed.
class CategorieActionsPorts {
public:
    virtual ~CategorieActionsPorts() = default;
    virtual void updatePrices() = 0;
    virtual void selectImage() = 0;
    virtual void openEditor(ProduitEditorArgs args) = 0;
    // The movement form's request map.
    virtual void openMouvement(docdb::Map request) = 0;
    // The sub-sheets.
    virtual void openSwitchSheet(CategorieSwitch which) = 0;
    virtual void openBarcodeSheet() = 0;
    // Over the category's products, loaded afresh.
    virtual void openSelection(CategorieSwitch which, std::vector<Produit> products) = 0;
    virtual void openBarcodeScanner(std::vector<Produit> products) = 0;
    virtual void openBarcodeManagement(std::vector<Produit> products) = 0;
};

// The category's bulk actions without widgets: the two pages of tiles, each shown only with
// the right its action needs, and the actions, each reading the category's products afresh.
// The switches go through the bulk product writer; a refused batch is told with how many
// products were left, and running the action again writes only those.
class CategorieActionsState : public QObject {
    Q_OBJECT
public:
    enum class Action { addProducts, stockEntry, stockExit, stockTracking, kitchenPass, updatePrices, applyVat, setBarcodes,
                        categoryImage };
    struct Tile {
        Action action;
        QString titleKey, subtitleKey, icon;
        QColor tint;
    };
    static inline const QString switchTag = QStringLiteral("produits.bulkSwitch");
    static inline const QString entree = QStringLiteral("Entrée de stock");
    static inline const QString sortie = QStringLiteral("Sortie de stock");

    CategorieActionsState(Categorie categorie, Boutique shop, ProduitBulkWriter writer, CategorieActionsPorts& ports,
                          QObject* parent = nullptr);

    const Categorie& categorie() const { return categorie_; }
    const Boutique& shop() const { return shop_; }
    int page() const { return page_; }
    void setPage(int page);
    std::vector<Tile> tiles(int page) const;

    // A tile's action; the sheet has closed first.
    void run(Action action);
    // All the category's products: {key: value} where it differs. Raises "action_not_permitted"
    // without the right, before reading anything.
    QCoro::Task<void> switchAll(CategorieSwitch which, bool value);
    QCoro::Task<void> openSelection(CategorieSwitch which);
    QCoro::Task<void> openBarcodes(bool management);
    QCoro::Task<void> stockMovement(bool entry);

    // The category's products, read once.
    QCoro::Task<std::vector<Produit>> load() const;
    // The products written by a bulk run as one request, or the partial-failure toast.
    static QString partialText(int failed, int total);

signals:
    void changed();
    void waitRequested(bool shown);
    void toast(bool success, const QString& message, const QString& title);

private:
    // The products a sheet opens on; none, with its toast told, when the read failed or found
    // nothing, or when the state went meanwhile.
    QCoro::Task<std::optional<std::vector<Produit>>> loadForSheet();

    Categorie categorie_;
    Boutique shop_;
    ProduitBulkWriter writer_;
    CategorieActionsPorts& ports_;
    int page_ = 0;
};
