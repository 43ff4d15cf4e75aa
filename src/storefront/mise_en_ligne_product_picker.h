#pragma once

#include "storefront/mise_en_ligne_wizard_product.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct Boutique;
class SessionUserSource;
class ShopSettingsService;

// The go-live wizard's products step: the shop's products, which of them are chosen (at first
// those online or with a picture of their own), and their publication through the catalogue's
// bulk writer. The wizard owns it and says when it may write.
class MiseEnLigneProductPicker : public QObject {
    Q_OBJECT
public:
    // Tiles across the products step at a width: 3 from 1100, 2 from 700, else 1 (a list).
    static int productColumns(int width);
    // Which of the products toolbar's chips show as selected, and whether its box can be ticked.
    struct BulkChips {
        bool all = false;
        bool withPhoto = false;
        bool none = false;
        bool toggleEnabled = false;
    };
    static BulkChips bulkChips(int selectedCount, int total, int withPhotoCount);

    // shop: the wizard's, which follows its saves.
    MiseEnLigneProductPicker(ShopSettingsService& settings, const SessionUserSource& session, const Boutique& shop,
                             QObject* parent = nullptr);

    const std::vector<MiseEnLigneWizardProduct>& products() const { return products_; }
    const QSet<QString>& selectedIds() const { return selected_; }
    bool isSelected(const QString& id) const { return selected_.contains(id); }
    int selectedCount() const { return int(selected_.size()); }
    int withPhotoCount() const;
    bool allSelected() const { return !products_.empty() && selectedCount() == int(products_.size()); }
    bool loadingProducts() const { return loading_; }
    bool productsLoaded() const { return loaded_; }
    std::optional<QString> productsError() const { return error_; }
    // Published or about to be: the selection with what is online already, or what is online.
    int onlineCount() const;
    // The selection in list order, for the carousel composer.
    QStringList selectedInOrder() const;

    // Reads the products once; a failed read is told and can be retried.
    QCoro::Task<void> ensureProducts();
    void retryProducts();
    void toggleProduct(const QString& id);
    void selectAllProducts();
    void selectProductsWithPhoto();
    void selectNoneProducts();
    // The toolbar's box: none when all are selected, else all.
    void toggleAllProducts();

    // What a publication did: how many were chosen, and the failure to tell, if any.
    struct Published {
        int chosen = 0;
        std::optional<QString> failure;
    };
    // Puts the chosen products that are not yet online online; those that landed are marked so.
    QCoro::Task<Published> publishSelected();

signals:
    void changed();
    void productsReset();

private:
    QString entrepriseId() const;

    ShopSettingsService& settings_;
    const SessionUserSource& session_;
    const Boutique& shop_;
    std::vector<MiseEnLigneWizardProduct> products_;
    QSet<QString> selected_;
    bool loading_ = false;
    bool loaded_ = false;
    std::optional<QString> error_;
};
