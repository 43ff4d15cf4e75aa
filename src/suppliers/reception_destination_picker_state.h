#pragma once

#include "docdb/database.h"
#include "session/boutique.h"
#include "stock/emplacement_stock.h"
#include "stock/entrepot.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <vector>

class SessionUserSource;

// Where received goods go, without widgets: the shop floor (at first) or one of the shop's
// active warehouses. It reports every choice the person makes (reported), even one that did
// not change; its caller keeps the last. The warehouses are read once.
class ReceptionDestinationPickerState : public QObject {
    Q_OBJECT
public:
    ReceptionDestinationPickerState(docdb::Database db, const SessionUserSource& session, Boutique shop,
                                    QObject* parent = nullptr);

    // The first call reads the shop's warehouses (the signed-in user's enterprise's, by name);
    // later calls do nothing. A failed read leaves the shop floor alone.
    QCoro::Task<void> load();
    bool loading() const { return loading_; }
    // The active warehouses, by name.
    const std::vector<Entrepot>& entrepots() const { return entrepots_; }
    // The warehouse choice selected (else the shop floor).
    bool toEntrepot() const { return toEntrepot_; }
    // The warehouse selected in the list, kept while the shop floor is chosen; none at first.
    const Entrepot* selected() const;
    EmplacementStock current() const;

    void chooseRayon();
    // Selects the first warehouse when none was yet; nothing without a warehouse.
    void chooseEntrepot();
    // An empty or unknown id is ignored.
    void chooseWarehouse(const QString& id);

signals:
    void reported(const EmplacementStock& location);
    void changed();

private:
    void reportSelected();

    docdb::Database db_;
    const SessionUserSource& session_;
    Boutique shop_;
    bool started_ = false;
    bool loading_ = true;
    std::vector<Entrepot> entrepots_;
    bool toEntrepot_ = false;
    QString selectedId_;
};
