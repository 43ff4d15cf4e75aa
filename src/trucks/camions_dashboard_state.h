#pragma once

#include "session/boutique.h"
#include "trucks/camion_fleet_stats.h"
#include "trucks/camion_service.h"
#include "trucks/truck_sources.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class Navigator;

// The fleet dashboard without widgets: the shop's figures, read again on demand, after the list
// closes and after a truck is added. A failed load keeps the figures shown (zeros when none was
// ever read) and says nothing.
class CamionsDashboardState : public QObject {
    Q_OBJECT
public:
    CamionsDashboardState(TruckSources sources, Boutique shop, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    bool loading() const { return loading_; }
    const CamionFleetStats& figures() const { return figures_; }
    bool resultatNegatif() const { return figures_.resultat() < 0; }
    // The loads started in this screen's life.
    int loads() const { return loads_; }
    QString money(qint64 amount) const;
    // Asked at every drawing: the floating button and the "camion_add" tile.
    bool canAdd() const { return service_.canEditCamions(); }

    QCoro::Task<void> load();
    // The truck list; once it has closed, by whatever means, the figures are read again.
    QCoro::Task<void> openList(Navigator& nav);
    // The new-truck form; the figures are read again after a save.
    QCoro::Task<void> addCamion(Navigator& nav);

signals:
    void changed();

private:
    CamionService service_;
    Boutique shop_;
    CamionFleetStats figures_;
    bool loading_ = true;
    int loads_ = 0;
    quint64 generation_ = 0;
};
