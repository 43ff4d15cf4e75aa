#pragma once

#include "docdb/value.h"
#include "platform/dorvik_shared_storage.h"
#include "printing/printer_station.h"
#include "restaurant/kitchen_display_settings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class KitchenDisplayService;
namespace platform {
class Clock;
class KeyValueStore;
class SharedFilesWatcher;
class Timer;
}  // namespace platform

// What the kitchen screen is given: the kitchen's one service, the shared folder (its settings
// file, and the notices of its state file), the device's store (its kitchen and bar stations)
// and the clock of its refresh and notices.
struct KitchenDisplaySources {
    std::shared_ptr<KitchenDisplayService> kitchen;
    platform::DorvikSharedStorage storage;
    platform::KeyValueStore& store;
    platform::Clock& clock;
};

// One ticket as its card shows it.
struct KitchenTicketView {
    struct Line {
        QString quantity;  // as stored, "1" when missing
        QString name;
        QString note;
        QString station;  // empty when the station names are not shown
    };
    QString id;
    QString heading;  // "#" and the number, or "—"
    QString course;   // empty without one
    QString table;    // "Table" and the table's name; empty without a table
    QString serveur;
    std::vector<Line> lines;
};

// The kitchen screen without widgets: the tickets of the shared state in three columns, the
// station filter, and the changes a user who may manage the tickets makes. Every refresh
// replaces the whole list; a state that cannot be read keeps the list shown and says so.
class KitchenDisplayPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 2000;
    static const QStringList& statuses();  // pending, preparing, done

    explicit KitchenDisplayPageState(KitchenDisplaySources sources, QObject* parent = nullptr);
    ~KitchenDisplayPageState() override;

    // The settings once, the shop's listener, a first read, then a read every 2 seconds and at
    // each notice of the state file.
    void open();
    void refresh();

    const KitchenDisplaySettings& settings() const { return settings_; }
    const std::vector<docdb::Map>& tickets() const { return tickets_; }
    // The column's tickets in state order (a ticket without status is pending), those of the
    // chosen station only while the station names are shown.
    std::vector<docdb::Map> byStatus(const QString& status) const;
    // The last read found a state it could not read (damaged, or of a newer version).
    bool stateUnreadable() const { return unreadable_; }

    // The chips: only with the station names shown and a kitchen or bar station on the device.
    bool showStationChips() const;
    const QList<PrinterStation>& stations() const { return stations_; }
    const std::optional<QString>& selectedStation() const { return selected_; }
    void selectStation(std::optional<QString> stationId);

    // Asked anew at every build and every action.
    bool canManageTickets() const;
    void advance(const docdb::Map& ticket);
    void dismiss(const docdb::Map& ticket);
    void clearDone();

    KitchenTicketView viewOf(const docdb::Map& ticket) const;

signals:
    void changed();

private:
    void schedule();

    KitchenDisplaySources sources_;
    KitchenDisplaySettings settings_;
    QList<PrinterStation> stations_;
    std::vector<docdb::Map> tickets_;
    std::optional<QString> selected_;
    bool unreadable_ = false;
    std::unique_ptr<platform::Timer> timer_;
    platform::SharedFilesWatcher* watcher_ = nullptr;
};
