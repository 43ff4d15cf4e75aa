#pragma once

#include "session/boutique.h"
#include "stock/emplacement_stock.h"
#include "stock/entrepot.h"
#include "stock/entrepot_wizard_common.h"
#include "stock/stock_sources.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>

#include <optional>
#include <vector>

// One end of a transfer: the shop floor or a warehouse.
class LocationPick {
public:
    static LocationPick rayon() { return LocationPick(EmplacementStock::rayon()); }
    static LocationPick of(const Entrepot& e) { return LocationPick(EmplacementStock::entrepot(e.id, e.nom)); }
    explicit LocationPick(EmplacementStock e) : emplacement_(std::move(e)) {}

    const EmplacementStock& emplacement() const { return emplacement_; }
    bool isRayon() const { return emplacement_.isRayon(); }
    // "rayon", or "entrepot:" and the warehouse id.
    QString key() const;
    bool sameAs(const LocationPick& other) const { return key() == other.key(); }
    QString label() const;
    QString subtitle(const Boutique& shop) const;

private:
    EmplacementStock emplacement_;
};

// The four steps of a transfer between the shop floor and the warehouses of one shop: the
// route, the products, a quantity each (never more than the source holds) and the summary.
// The service checks everything again against live stock when it commits.
class EntrepotTransferState : public QObject {
    Q_OBJECT
public:
    enum class Preset { EntrepotToRayon, RayonToEntrepot, EntrepotToEntrepot };
    enum Step { Route = 0, Products = 1, Quantities = 2, Confirm = 3 };
    struct LocationEntry {
        LocationPick pick;
        bool checked = false;   // this end's current choice
        bool disabled = false;  // the other end's
    };

    EntrepotTransferState(StockSources sources, Boutique shop, std::optional<Entrepot> given = std::nullopt,
                          QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    // transfererEntrepot for who is signed in; without it the page shows only "access_denied".
    bool allowed() const;

    // The warehouses the shop may use; a given one they miss comes first.
    QCoro::Task<void> load();
    bool loading() const { return loading_; }
    const std::vector<Entrepot>& entrepots() const { return entrepots_; }
    int step() const { return step_; }
    bool submitting() const { return submitting_; }

    // Route.
    const std::optional<LocationPick>& source() const { return source_; }
    const std::optional<LocationPick>& destination() const { return destination_; }
    QList<Preset> presets() const;
    void applyPreset(Preset preset);
    std::vector<LocationPick> locations() const;
    std::vector<LocationEntry> locationEntries(bool forSource) const;
    // False (nothing changes) for the other end's location.
    bool pick(bool forSource, const LocationPick& location);
    bool canSwap() const { return source_ && destination_; }
    void swap();
    bool routeValid() const;

    // Products and quantities.
    const std::vector<Produit>& selection() const { return selection_; }
    void setSelection(std::vector<Produit> selection);
    // The text shown; a product without one gets "1", or "0" when nothing is available.
    QString quantityText(const QString& id);
    qint64 quantity(const QString& id) const { return quantities_.value(id); }
    std::optional<qint64> available(const QString& id) const;
    void minus(const QString& id);
    void plus(const QString& id);
    // Typed on a wide layout: above the stock becomes the stock.
    void typed(const QString& id, const QString& text);
    // The keypad's result: 0 (cancelled) changes nothing; above the stock becomes the stock.
    void keypadResult(const QString& id, qint64 value);
    // The stock at the source of each selected product, and the quantities brought within it;
    // false when a read failed.
    QCoro::Task<bool> loadStockForProducts();
    std::optional<QString> quantityValidationError() const;

    // Summary.
    qint64 totalQuantity() const;
    std::vector<Produit> movedProducts() const;

    bool canGoNext() const;
    // note: the comment typed on the last step.
    QCoro::Task<WizardReply> goNext(QString note = {});
    // True when the wizard closes (from the first step).
    bool goBack();
    QCoro::Task<WizardReply> submit(QString note);

signals:
    void changed();

private:
    void applyDefaultRoute();
    std::optional<LocationPick> firstWarehouse() const;

    StockSources sources_;
    Boutique shop_;
    std::optional<Entrepot> given_;
    std::vector<Entrepot> entrepots_;
    bool loading_ = true;
    bool submitting_ = false;
    int step_ = Route;
    std::optional<LocationPick> source_, destination_;
    std::vector<Produit> selection_;
    WizardQuantities quantities_;
    QHash<QString, qint64> available_;
};
