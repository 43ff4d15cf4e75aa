#pragma once

#include "hr/hr_sources.h"
#include "hr/pointage_device.h"
#include "hr/pointage_device_service.h"
#include "session/boutique.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QueryListModel;

// The terminals page without its widgets: the company's terminals as a live list by name, 20
// a page, each row with its make and serial number, its last sync and error, its status and
// punch count; none without a company. Who may manage them adds and opens them.
class PointageDevicesPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    // The model's roles beyond the card's: the terminal's last error, and whether it is active.
    static constexpr int ErrorRole = Qt::UserRole + 64;
    static constexpr int ActiveRole = Qt::UserRole + 65;

    PointageDevicesPageState(HrSources sources, Boutique shop, QObject* parent = nullptr);
    ~PointageDevicesPageState() override;

    const Boutique& shop() const { return shop_; }
    // The "id" of the shop's embedded company, as text; "" without one.
    const QString& entrepriseId() const { return entrepriseId_; }
    // None without a company.
    QueryListModel* list() const { return list_.get(); }
    std::optional<PointageDevice> deviceAt(int row) const;
    // Read at each ask.
    bool canManage() const;

    // A sync time as the tile shows it: dd/MM HH:mm, local, no year.
    static QString syncText(const QDateTime& at);
    // The tile's line under the name: make · SN serial.
    static QString tileLine(const PointageDevice& device);
    static QColor activeColor(bool actif);

private:
    PointageDeviceService service_;
    Boutique shop_;
    QString entrepriseId_;
    std::unique_ptr<QueryListModel> list_;
};
