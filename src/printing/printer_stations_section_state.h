#pragma once

#include "docdb/database.h"
#include "printing/printer_config_store.h"
#include "printing/printer_station.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

#include <optional>

class SessionUserSource;
class WriteGuardService;

// The stations panel without widgets: the stations it lists, the pending role the host holds,
// and its three actions (hand a new station's role and label to the host, delete a station,
// change the categories routed to a kitchen or bar station). Failures are told, never swallowed.
class PrinterStationsSectionState : public QObject {
    Q_OBJECT
public:
    // db: where the shop's categories are read (through guard) for a kitchen or bar station.
    PrinterStationsSectionState(PrinterConfigStore stations, docdb::Database db, WriteGuardService& guard, const SessionUserSource& session,
                                std::optional<PrinterRole> pendingRole = std::nullopt, QObject* parent = nullptr);

    const QList<PrinterStation>& stations() const { return stations_; }
    std::optional<PrinterRole> pendingRole() const { return pendingRole_; }
    void setPendingRole(std::optional<PrinterRole> role);
    void reload();

    // The label dialog starts with the role's label for kitchen and bar stations, empty otherwise.
    static QString labelPrefill(PrinterRole role);
    // Trimmed; none when empty or when the dialog was cancelled (the station is still asked for).
    static std::optional<QString> finalLabel(const std::optional<QString>& typed);
    void requestAssign(PrinterRole role, const std::optional<QString>& typed);
    void cancelAssign() { emit cancelAssignRequested(); }

    bool removeStation(const QString& id);

    struct Category {
        QString id;
        QString nom;
    };
    // The categories of the session user's shop, in query order; none when they could not be read.
    QCoro::Task<std::optional<QList<Category>>> loadCategories();
    // Sorted, stored on the station (which moves it to the end of the list).
    bool saveCategories(const PrinterStation& station, const QSet<QString>& selection);
    // The character table the station's tickets are encoded in; it keeps its place in the list.
    bool saveCodePage(const PrinterStation& station, EscPos::CodePage page);
    // The pages offered, in CodePages::offered order, the standard one marked as the default.
    static QStringList codePageChoices();
    // A station card's line: "Page de code : PC858".
    static QString codePageLine(const PrinterStation& station);

signals:
    void changed();                     // the list to show changed
    void stationsChanged();             // for the host: a station was deleted or edited
    void assignRequested(PrinterRole role, std::optional<QString> label);
    void cancelAssignRequested();
    void failed(const QString& messageKey);

private:
    // One change to the stored stations: said with its message when the store refuses it,
    // else told to the host and shown.
    bool storeChange(const std::function<void()>& change, const char* what, const QString& messageKey);

    PrinterConfigStore store_;
    docdb::Database db_;
    WriteGuardService& guard_;
    const SessionUserSource& session_;
    std::optional<PrinterRole> pendingRole_;
    QList<PrinterStation> stations_;
};

// The categories sheet's ticks: "all categories" is ticked exactly when nothing is.
class CategorySelection {
public:
    explicit CategorySelection(QSet<QString> start) : ids_(std::move(start)) {}
    bool all() const { return ids_.isEmpty(); }
    bool has(const QString& id) const { return ids_.contains(id); }
    // Ticking "all" empties the selection; unticking it while ticked changes nothing.
    void toggleAll() { ids_.clear(); }
    void toggle(const QString& id) {
        if (!ids_.remove(id)) ids_.insert(id);
    }
    const QSet<QString>& ids() const { return ids_; }

private:
    QSet<QString> ids_;
};
