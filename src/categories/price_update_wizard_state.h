#pragma once

#include "catalogue/produit.h"
#include "catalogue/produit_bulk_writer.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// The price wizard over the products of a category, without its widgets: the individual walk
// (one product a page, its two typed prices kept by product id while paging) and the bulk mode
// (one sale and one purchase price for all, a preview of the first products, written through
// the bulk product writer). Only "prix_vente" and "prix_achat" are ever written. Typed texts
// are money texts read in the shop's currency.
class PriceUpdateWizardState : public QObject {
    Q_OBJECT
public:
    enum class Mode { individual, bulk };
    static constexpr int kPreviewRows = 5;
    static inline const QString bulkTag = QStringLiteral("produits.bulkPrix");

    struct PreviewRow {
        QString nom;
        qint64 oldSale = 0, newSale = 0;
        qint64 oldPurchase = 0, newPurchase = 0;
    };

    PriceUpdateWizardState(std::vector<Produit> products, Boutique shop, ProduitBulkWriter writer,
                           QObject* parent = nullptr);

    const std::vector<Produit>& products() const { return products_; }
    const Boutique& shop() const { return shop_; }
    int count() const { return int(products_.size()); }
    int currentIndex() const { return index_; }
    bool isLast() const { return index_ >= count() - 1; }
    bool hasPrevious() const { return index_ > 0; }
    bool isBusy() const { return busy_; }
    int updatedCount() const { return updated_; }
    Mode mode() const { return mode_; }
    void setMode(Mode mode);

    // Individual mode: the texts typed for a product, kept while paging and switching modes.
    QString saleText(const QString& productId) const { return saleTexts_.value(productId); }
    QString purchaseText(const QString& productId) const { return purchaseTexts_.value(productId); }
    void setSaleText(const QString& productId, const QString& text) { saleTexts_.insert(productId, text); }
    void setPurchaseText(const QString& productId, const QString& text) { purchaseTexts_.insert(productId, text); }
    // The page shown changed (a swipe).
    void showPage(int index);
    void updateAndNext();
    void skip();
    void previous();

    // Bulk mode.
    const QString& bulkSaleText() const { return bulkSale_; }
    const QString& bulkPurchaseText() const { return bulkPurchase_; }
    void setBulkSaleText(const QString& text);
    void setBulkPurchaseText(const QString& text);
    // Any text in either field, and nothing running.
    bool canApplyAll() const;
    std::vector<PreviewRow> preview() const;
    // Products beyond the preview's rows.
    int moreCount() const { return std::max(0, count() - kPreviewRows); }
    // The bulk field's amount (0 included, a negative one is none), else the old price.
    qint64 calculateNewPrice(qint64 oldPrice, bool sale) const;
    // Writes what differs from each product's price at the opening, leaving out the products a
    // press before already wrote. A refused batch keeps the sheet open with its count.
    QCoro::Task<void> applyBulk();

    // The typed money text in the shop's stored unit; none when unreadable.
    std::optional<qint64> readAmount(const QString& text) const;
    static QString successMessage(int count);

signals:
    void changed();
    // The paged view slides to this page.
    void pageRequested(int index);
    // Both fields of the product were emptied after its save.
    void textsCleared(const QString& productId);
    void bulkProgress(int done, int total);
    void toast(bool success, const QString& message, const QString& title);
    // The wizard ended: the sheet closes, the caller is told, then successMessage(count).
    void finished(int count);

private:
    void saveCurrent();
    void advance();
    void setBusy(bool busy);

    std::vector<Produit> products_;
    Boutique shop_;
    ProduitBulkWriter writer_;
    int index_ = 0;
    bool busy_ = false;
    int updated_ = 0;
    Mode mode_ = Mode::individual;
    QHash<QString, QString> saleTexts_;
    QHash<QString, QString> purchaseTexts_;
    QString bulkSale_;
    QString bulkPurchase_;
    // The products the bulk presses have landed, so a second press writes only the rest.
    QSet<QString> landed_;
};
