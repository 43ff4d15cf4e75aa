#pragma once

#include "catalogue/produit.h"
#include "docdb/value.h"
#include "purchase_orders/purchase_order_sources.h"
#include "session/boutique.h"
#include "suppliers/fournisseur.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class InternetProbe;

// The four-step purchase-order form without its widgets: the supplier and a note, the articles,
// their quantities (by the unit or per packaging) and prices, the summary, and the save that
// hands the order to BonCommandeData::create. The view is BonCommandeForm
// (purchase_orders/ui/bon_commande_form.h).
//
// Entries are texts as typed and stay for the whole opening, so an article taken out and chosen
// again gets its quantities and price back. Prices are typed in major units of the shop's
// currency; quantities and counts are whole numbers, anything else counts as 0.
class BonCommandeFormState : public QObject {
    Q_OBJECT
public:
    enum Step { Supplier = 0, Articles = 1, Quantities = 2, Summary = 3 };
    static constexpr int stepCount = 4;
    static constexpr int maxArticleSuggestions = 10;
    static constexpr int summaryArticles = 3;

    // The shop's suppliers and products are read once, at once. internet outlives the state.
    BonCommandeFormState(PurchaseOrderSources sources, Boutique shop, InternetProbe& internet, QObject* parent = nullptr);
    // What the screens load the articles' pictures with; none without one.
    ProduitImageLoader* images() const { return sources_.images; }
    ~BonCommandeFormState() override;

    const Boutique& shop() const { return shop_; }
    const QString& devise() const { return shop_.devise; }
    // Both reads answered (a failed or empty read leaves its list empty).
    bool loaded() const { return suppliersLoaded_ && productsLoaded_; }

    // ---- Steps
    int step() const { return step_; }
    // A step header tapped: that step at once, without the checks of next().
    void setStep(int step);
    // Next: refused with an error toast when the step is not done; true when it moved.
    bool next();
    void previous();
    // The step bar's subtitle of a step on the wide layout; empty when none applies.
    QString stepSubtitle(int step) const;
    // "Étape 2 sur 4".
    QString stepLine() const;

    // ---- Supplier and note
    const std::vector<Fournisseur>& fournisseurs() const { return fournisseurs_; }
    const std::optional<Fournisseur>& supplier() const { return supplier_; }
    const QString& supplierSearch() const { return supplierSearch_; }
    // Typing leaves the chosen supplier as it is.
    void setSupplierSearch(const QString& text);
    // Every supplier whose name holds the text in any case, in the list's order (by name).
    std::vector<Fournisseur> supplierSuggestions(const QString& text) const;
    void chooseSupplier(const Fournisseur& fournisseur);
    const QString& note() const { return note_; }
    void setNote(const QString& text);

    // ---- Articles
    const std::vector<Produit>& produits() const { return produits_; }
    const std::vector<Produit>& selection() const { return selection_; }
    const QString& articleSearch() const { return articleSearch_; }
    void setArticleSearch(const QString& text);
    // None for an empty text; else up to 10 products not yet chosen whose name holds the text.
    std::vector<Produit> articleSuggestions(const QString& text) const;
    // Appended once; its quantity ("1") and price (its purchase price) entries made when absent.
    void addProduit(const Produit& produit);
    void removeProduit(const QString& produitId);

    // ---- Entries and amounts
    QString quantityText(const QString& produitId) const;
    void setQuantityText(const QString& produitId, const QString& text);
    QString packagingText(const QString& produitId, const QString& nom) const;
    void setPackagingText(const QString& produitId, const QString& nom, const QString& text);
    // The price as typed, in major units ("15,00").
    QString priceText(const QString& produitId) const;
    void setPriceText(const QString& produitId, const QString& text);
    // What the phone's money keypad answers: stored units.
    void setPriceStored(const QString& produitId, qint64 stored);
    qint64 price(const QString& produitId) const;  // stored units per base unit
    qint64 baseQuantity(const Produit& produit) const;
    qint64 lineAmount(const Produit& produit) const { return baseQuantity(produit) * price(produit.id); }
    qint64 total() const { return total_; }
    // An amount of the shop's currency as it is shown ("1 500 FG").
    QString money(qint64 amount) const;

    // ---- Summary
    struct SummaryRow {
        QString nom;
        QString amount;  // the line's amount as money
        QString detail;  // "27 unités (2 Carton, 3 Unité) × 1 500 FG"
    };
    // The first three articles of the selection, those at 0 too.
    std::vector<SummaryRow> summaryRows() const;
    // "... et 2 autres" past three articles, else empty.
    QString othersText() const;

    // ---- Save
    // The map handed to BonCommandeData::create: supplier, shop copy, lines of at least one
    // base unit, total, note (none when empty), no payment, all remaining.
    docdb::Map payload() const;
    docdb::Array lignes() const;
    // Refuses a missing supplier or article, asks the internet (offline: internetRequired, and
    // nothing is written), refuses an order without a line, then creates it. A second call while
    // one runs is ignored. Success: onSaved with the new order's id, once.
    QCoro::Task<void> save();
    bool saving() const { return *saving_; }
    bool busy() const { return busy_; }

    // What the view shows; texts already translated.
    std::function<void(const QString& message, const QString& title)> errorToast = [](const QString&, const QString&) {};
    std::function<void(const QString& message, const QString& title)> successToast = [](const QString&, const QString&) {};
    std::function<void()> internetRequired = [] {};
    std::function<void(const QString& orderId)> onSaved = [](const QString&) {};

signals:
    void stepChanged();
    void listsChanged();      // a load answered
    void supplierChanged();
    void selectionChanged();
    void totalChanged();
    void busyChanged(bool busy);  // the blocking wait around the creation

private:
    void recalculate();
    void ensureEntries(const Produit& produit);
    void setBusy(bool on);
    bool anyLine() const;
    static QCoro::Task<void> loadSuppliers(QPointer<BonCommandeFormState> self, WriteGuardService* guard, docdb::Query query);
    static QCoro::Task<void> loadProducts(QPointer<BonCommandeFormState> self, WriteGuardService* guard, docdb::Query query);

    PurchaseOrderSources sources_;
    Boutique shop_;
    InternetProbe& internet_;
    int step_ = Supplier;
    std::vector<Fournisseur> fournisseurs_;
    std::vector<Produit> produits_;
    bool suppliersLoaded_ = false;
    bool productsLoaded_ = false;
    std::optional<Fournisseur> supplier_;
    QString supplierSearch_;
    QString note_;
    std::vector<Produit> selection_;
    QString articleSearch_;
    QHash<QString, QString> quantities_;  // product id, or product id + "_" + packaging name
    QHash<QString, QString> prices_;      // product id → major units as typed
    qint64 total_ = 0;
    // Shared with a running save, which may outlive the state.
    std::shared_ptr<bool> saving_ = std::make_shared<bool>(false);
    bool busy_ = false;
    bool saved_ = false;
};
