#pragma once

#include "restaurant/floor_plan_service.h"
#include "restaurant/reservation_service.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// The floor plan's screen without widgets: the shop's areas with their tables, the tables
// booked near now, the search, the edit mode, and the changes a user with the floor's right
// makes. Every change goes through FloorPlanService, which refuses it without that right.
class SectionPageState : public QObject {
    Q_OBJECT
public:
    // The most tables one batch creates: each is its own write.
    static constexpr int kMaxBatch = 100;

    // What a sheet's save or a dialog's action gave: a message key to show (already
    // translated), and whether it succeeded.
    struct Outcome {
        bool ok = false;
        QString message;
    };
    enum class Drop { ignored, moved, refused };

    SectionPageState(FloorPlanService floor, ReservationService bookings, Boutique shop, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    bool canChange() const { return floor_.canChange(); }
    bool loading() const { return loading_; }
    const std::vector<Section>& areas() const { return areas_; }
    QList<TableSection> tablesOf(const QString& areaId) const { return tables_.value(areaId); }
    std::optional<Section> area(const QString& areaId) const;
    bool isReserved(const QString& tableId) const { return reserved_.contains(tableId); }
    bool editMode() const { return editMode_; }
    void toggleEditMode();
    const QString& search() const { return search_; }
    // Stores the text and reloads.
    void setSearch(const QString& text);

    // Areas, their tables by name and the tables booked near now. Several loads may run at once
    // (a search typed quickly): only the last one started applies its result. A failed load
    // keeps what was shown.
    QCoro::Task<void> load();
    // The number of loads started, for a test to wait on.
    int loadsStarted() const { return started_; }

    // "0 table", "1 table", "2 tables".
    static QString tableCount(int count);

    // The batch fields' checks: an error text, empty when the text is a whole number from 1 up
    // (and, for the count, at most kMaxBatch).
    static QString countError(const QString& text);
    static QString firstNumberError(const QString& text);
    // The names of a batch: prefix, a space and the number, from first on.
    static QStringList batchNames(const QString& prefix, int first, int count);

    // The area sheet's save: a new area of the shop, or the given one renamed.
    QCoro::Task<Outcome> saveSection(std::optional<Section> existing, QString nom);
    // The table sheet's save when adding: count and first as typed, in the area chosen or
    // preset (none: "Veuillez sélectionner une section", nothing created).
    QCoro::Task<Outcome> addTables(std::optional<QString> areaId, QString count, QString first, QString prefix);
    QCoro::Task<Outcome> renameTable(TableSection table, QString nom);
    QCoro::Task<Outcome> deleteTable(TableSection table);
    QCoro::Task<Outcome> deleteSection(Section area);
    // A table dropped on an area's zone: refused outside edit mode or without the right,
    // ignored on its own area, else moved there at once (the screen's lists too) and written.
    Drop dropTable(const QString& tableId, const QString& targetAreaId, QString* message = nullptr);

signals:
    void changed();

private:
    Outcome failure(const char* key) const;

    FloorPlanService floor_;
    ReservationService bookings_;
    Boutique shop_;
    std::vector<Section> areas_;
    QHash<QString, QList<TableSection>> tables_;
    QSet<QString> reserved_;
    bool loading_ = true;
    bool editMode_ = false;
    QString search_;
    int started_ = 0;
};
