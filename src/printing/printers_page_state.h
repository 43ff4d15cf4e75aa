#pragma once

#include "clock/clock.h"
#include "docdb/database.h"
#include "printing/printer_config_store.h"
#include "printing/printer_station.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class PrinterDevices;
class SessionUserSource;
class WriteGuardService;
namespace platform {
class KeyValueStore;
}

// What the printers page and its panels are handed: the device's store (stations, the legacy
// key, the auto-print switches), the clock (the scan indicator, new stations' ids), who is
// signed in (the shop whose categories a kitchen station routes) and the printers (their
// transport's discovery and connection).
struct PrintersPageSources {
    platform::KeyValueStore& store;
    platform::Clock& clock;
    const SessionUserSource& session;
    const PrinterDevices& printers;
    docdb::Database db;  // the shop's categories, for the kitchen and bar stations
    WriteGuardService& guard;  // which those categories are read through

    PrinterConfigStore stations() const { return PrinterConfigStore(store); }
};

// The printers page without widgets: the kind of printer looked for (Bluetooth LE, USB, serial;
// a network printer is typed), the printers of that kind found by the latest scan, the connected
// printer, and the pending role the stations panel hands over. Choosing a device connects it and
// stores it as a station.
class PrintersPageState : public QObject {
    Q_OBJECT
public:
    explicit PrintersPageState(PrintersPageSources sources, QObject* parent = nullptr);
    ~PrintersPageState() override;

    static constexpr int scanIndicatorMs = 6000;
    static const QStringList& ignoredNames();
    // Blank names, the ignored names, and names holding "Hub" or "TV" (case-sensitive) are dropped.
    static QList<PrinterDevice> filterDiscovered(const QList<PrinterDevice>& devices);

    // The mode selector's kinds, in its order; the page starts on Bluetooth.
    static const QList<ConnectionType>& modes();

    const PrintersPageSources& sources() const { return sources_; }
    ConnectionType mode() const { return mode_; }
    QList<PrinterDevice> discovered() const { return found_; }
    bool scanning() const { return scanning_; }
    std::optional<PrinterDevice> connectedPrinter() const { return connected_; }
    std::optional<PrinterRole> pendingRole() const { return pendingRole_; }
    std::optional<QString> pendingLabel() const { return pendingLabel_; }
    int stationsGeneration() const { return generation_; }
    // The connected printer's paper code and " mm", from its station as the stations panel
    // shows it; without a station, the legacy key's, and "58 mm" when that is absent or unreadable.
    QString readPaperSize() const;

    // Runs the stores' migration, then the first scan.
    QCoro::Task<void> open();
    // Looks for printers of the chosen kind only; each run replaces the earlier one's listening.
    QCoro::Task<void> startScan();
    // A tap on the mode selector, the chosen mode included: leaving Bluetooth stops its
    // discovery; then a scan of the new kind.
    QCoro::Task<void> selectMode(ConnectionType kind);
    QCoro::Task<void> initConnectPrinter();

    void setPending(PrinterRole role, std::optional<QString> label);
    void clearPending();
    // The stations panel changed a station: rebuild it and connect the till printer again.
    void stationsChanged();

    // A typed network address as a device; none when it does not read as host or host:port.
    static std::optional<PrinterDevice> networkDevice(const QString& typed);

    // After the role and paper were chosen: connects, stores and tells the outcome by toast.
    QCoro::Task<bool> choose(PrinterDevice device, PrinterRole role, QString paperCode);
    QCoro::Task<void> disconnectCurrent();

signals:
    void changed();
    void stationsRebuildRequested();
    void toast(bool success, const QString& messageKey, const QString& titleKey);
    void waitRequested(bool on);

private:
    PrintersPageSources sources_;

    ConnectionType mode_ = ConnectionType::BLE;
    QList<PrinterDevice> found_;
    bool scanning_ = false;
    int scanRuns_ = 0;
    std::optional<PrinterDevice> connected_;
    std::optional<PrinterRole> pendingRole_;
    std::optional<QString> pendingLabel_;
    int generation_ = 0;
    std::unique_ptr<platform::Timer> scanTimer_;
    QMetaObject::Connection discovery_;
};
