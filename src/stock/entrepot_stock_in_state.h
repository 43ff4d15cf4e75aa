#pragma once

#include "session/boutique.h"
#include "stock/emplacement_stock.h"
#include "stock/entrepot.h"
#include "stock/entrepot_wizard_common.h"
#include "stock/stock_sources.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <vector>

// The two steps of adding stock by hand to one warehouse: the products, then a quantity each
// (from 1, no upper limit). No right is tested here: the service refuses without the right
// to manage warehouses.
class EntrepotStockInState : public QObject {
    Q_OBJECT
public:
    enum Step { Products = 0, Quantities = 1 };

    EntrepotStockInState(StockSources sources, Boutique shop, Entrepot entrepot, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    const Entrepot& entrepot() const { return entrepot_; }
    // Given to the product picker: the stock held in this warehouse.
    EmplacementStock location() const { return EmplacementStock::entrepot(entrepot_.id, entrepot_.nom); }
    QString title() const;
    int step() const { return step_; }
    bool saving() const { return saving_; }

    const std::vector<Produit>& selection() const { return selection_; }
    void setSelection(std::vector<Produit> selection);
    QString quantityText(const QString& id);
    qint64 quantity(const QString& id) const { return quantities_.value(id); }
    void minus(const QString& id);
    void plus(const QString& id);
    // 0 (cancelled) changes nothing; any whole number from 1 is taken as it is.
    void keypadResult(const QString& id, qint64 value);

    bool canGoNext() const;
    QCoro::Task<WizardReply> goNext();
    // True when the wizard closes without a result (from the first step).
    bool goBack();
    QCoro::Task<WizardReply> submit();

signals:
    void changed();

private:
    StockSources sources_;
    Boutique shop_;
    Entrepot entrepot_;
    int step_ = Products;
    bool saving_ = false;
    std::vector<Produit> selection_;
    WizardQuantities quantities_;
};
