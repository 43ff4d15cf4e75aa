#pragma once

#include "restaurant/floor_plan_service.h"
#include "restaurant/reservation.h"
#include "restaurant/reservation_service.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace platform {
class Clock;
}

// One opening of the booking form without widgets: its fields, the shop's areas and the free
// tables of the chosen one, the date and time, the checks and the save. On an edit a field
// the user emptied, or an area or table set to none, is deleted from the booking; a stored
// table the form could not offer (now occupied) and that the user left alone is kept.
class ReservationFormState : public QObject {
    Q_OBJECT
public:
    ReservationFormState(ReservationService bookings, FloorPlanService floor, platform::Clock& clock, Boutique shop,
                         std::optional<Reservation> existing, QObject* parent = nullptr);

    bool isEdit() const { return existing_.has_value(); }
    QString title() const;
    bool canSave() const { return bookings_.canChange(); }

    // The typed texts; the widgets keep them current.
    QString name, phone, guests, notes;
    QDateTime dateTime() const { return dateTime_; }

    // The pickers' bounds: from a day before now to 365 days after.
    QDate firstDay() const;
    QDate lastDay() const;
    // A day and a time both picked: that day at that hour and minute, seconds 0.
    void pick(const QDate& day, const QTime& time);

    // The areas, the stored area and, when offered, the stored table.
    QCoro::Task<void> loadFloor();
    bool loading() const { return loading_; }
    // The areas or the free tables could not be read: the choices give way to a notice.
    bool floorUnavailable() const { return unavailable_; }
    const std::vector<Section>& areas() const { return areas_; }
    const QList<TableSection>& tables() const { return tables_; }
    const std::optional<QString>& chosenArea() const { return areaId_; }
    const std::optional<QString>& chosenTable() const { return tableId_; }
    // none: "—". Choosing an area clears the table and loads the area's free tables.
    QCoro::Task<void> chooseArea(std::optional<QString> areaId);
    void chooseTable(std::optional<QString> tableId);

    static QString nameError(const QString& text);
    // A whole number of at least 1, else "required".
    static QString guestsError(const QString& text);
    // What is written: on a new booking the entries without a value are left out; on an edit
    // those the user cleared are the field-delete value.
    docdb::Map data() const;
    // Checks, then creates or updates; an error text when it failed (the form stays open),
    // none on success.
    std::optional<QString> save();

signals:
    void changed();

private:
    std::optional<Section> areaOf(const std::optional<QString>& id) const;

    ReservationService bookings_;
    FloorPlanService floor_;
    platform::Clock& clock_;
    Boutique shop_;
    std::optional<Reservation> existing_;
    QDateTime dateTime_;
    bool loading_ = true;
    bool unavailable_ = false;
    std::vector<Section> areas_;
    QList<TableSection> tables_;
    std::optional<QString> areaId_;
    std::optional<QString> tableId_;
    bool areaTouched_ = false;
    bool tableTouched_ = false;
    int areaLoads_ = 0;
};
