#pragma once

#include "docdb/database.h"
#include "docdb/value.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class Section;
class WriteGuardService;
struct TableSection;
namespace platform {
class Clock;
}

// A table booking of a restaurant or café-bar shop, in "reservations": who comes, when, at
// which area and table, and what became of it (ReservationStatus). Its writes are guarded
// single writes that return at once and check no right: the reservations' service does.
class Reservation {
public:
    QString id;
    Boutique boutique;
    std::optional<docdb::Map> table;    // {"id", "nom", "section": {"id", "nom"}}
    std::optional<docdb::Map> section;  // {"id", "nom"}
    std::optional<docdb::Map> client;
    QString nom;
    std::optional<QString> telephone;
    qint64 couverts = 1;
    QDateTime dateHeure;
    QString status;
    std::optional<QString> notes;
    QStringList searchTerme;

    // The table map's "id" and "nom" as texts; none without them.
    std::optional<QString> tableId() const;
    std::optional<QString> tableNom() const;
    bool isPrevue() const;

    // Lenient but for the shop: throws records::RecordError unless "boutique" is a map with a
    // text "id". now stands for a missing or unreadable "date_heure".
    static Reservation fromJson(const QString& id, const docdb::Map& map, const QDateTime& now);
    // "id", "boutique" (without logo), "table", "section" and "client" when set, "nom",
    // "telephone" when set, "couverts", "date_heure" (a timestamp), "status", "notes" when
    // set, "search_terme".
    docdb::Map toJson() const;

    // The search terms of a booking: the name's prefixes, then the phone's after a blank when
    // it is not blank.
    static docdb::Array searchTermsOf(const QString& nom, const std::optional<QString>& telephone);

    // A new booking of the shop under an id the database chooses: the data with the shop
    // (without logo), "status" ("prevue" when none is given) and the search terms; no "id".
    static docdb::DocumentReference create(docdb::Database db, WriteGuardService& guard, const Boutique& shop, docdb::Map data);
    // The given fields changed, the others kept. Given "nom" or "telephone", the search terms
    // are rebuilt from the given values, or the booking's own where one is null; a phone given
    // as the field-delete value is cleared. "telephone", "notes", "section" and "table" take
    // the field-delete value.
    void update(docdb::Database db, WriteGuardService& guard, docdb::Map data) const;
    void setStatus(docdb::Database db, WriteGuardService& guard, const QString& status) const;
    void remove(docdb::Database db, WriteGuardService& guard) const;

    // The shop's bookings from today 00:00 (local time, the clock's day) on, earliest first.
    static docdb::Query getByBoutique(docdb::Database db, const Boutique& shop, platform::Clock& clock);
    // The tables of the shop's "prevue" bookings near now (RestaurantFloor's reading).
    static QCoro::Task<QSet<QString>> reservedTableIdsNearNow(docdb::Database db, platform::Clock& clock, Boutique shop);

    // The short copies a booking keeps of its table and of its area.
    static docdb::Map tableMap(const TableSection& table);
    static docdb::Map sectionMap(const Section& section);
};
