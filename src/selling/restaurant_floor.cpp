/*
 * Reads what a restaurant's floor shows: sections, their free tables, tables booked around now,
 * and servers. loadFloorPlan brings the first three together: it starts the section, booking and
 * occupancy reads, then lists each section's tables without the occupied ones. Failures are
 * treated by what they would hide: missing sections, bookings or tables leave a thinner plan,
 * while a failed occupancy read is passed on to the caller.
 */
#include "selling/restaurant_floor.h"

#include "catalogue/boutique_queries.h"
#include "clock/clock.h"
#include "docdb/database.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"
#include "selling/reservation_keys.h"
#include "selling/table_section_keys.h"
#include "session/section_keys.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcFloor, "dorvik.selling.floor")

QDateTime dateOf(const docdb::Value& v) {
    // Accepts a timestamp or an ISO text. Other values give an invalid date, which the caller
    // tests for before comparing.
    if (v.isTimestamp()) return v.toTimestamp().toDateTime();
    if (v.isString()) return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return {};
}

// Ids read by their text form: a table stored with a numeric id is still held.
QString idText(const docdb::Value& v) { return records::textForm(v).value_or(QString()).trimmed(); }

// Empty when the order holds no table map or the map has no usable id; occupiedTableIds then
// passes over the order.
QString tableIdOf(const docdb::Map& order) {
    const docdb::Value t = order.value(CommandeKeys::table);
    return t.isMap() ? idText(t.toMap().value(TableSectionKeys::id)) : QString();
}
}  // namespace

namespace RestaurantFloor {

// True only when the shop has neither a table nor a server. One of either is enough to keep the
// assignment, and so is an empty shop id or a failed read.
QCoro::Task<bool> shouldSkipAssignment(docdb::Database db, QString boutiqueId) {
    if (boutiqueId.isEmpty()) co_return false;
    try {
        // Both reads at once, one document each.
        auto tables = db.collection(TableSectionKeys::collection)
                          .whereEqualTo(TableSectionKeys::sectionBoutiqueId, boutiqueId)
                          .limit(1)
                          .get();
        auto serveurs = BoutiqueQueries::getServeurs(boutiqueId).limit(1).get();
        const docdb::QuerySnapshot t = co_await tables;
        const docdb::QuerySnapshot s = co_await serveurs;
        co_return t.empty() && s.empty();
    } catch (const std::exception& e) {
        qCInfo(lcFloor) << "assignment test not read:" << e.what();
        co_return false;
    }
}

// Joins two groups of orders: those with credit left, and restaurant pro-formas still open, which
// the first query misses when their credit is 0. A table found in both appears once in the set.
QCoro::Task<QSet<QString>> occupiedTableIds(docdb::Database db, QString boutiqueId) {
    QSet<QString> out;
    const auto take = [&](const docdb::QuerySnapshot& snap) {
        for (const docdb::DocumentSnapshot& d : snap.docs()) {
            // Trashed orders are dropped after the read, as neither query filters them, so they do
            // not hold a table.
            if (d.data().value(TableSectionKeys::trashed).toBool()) continue;
            const QString table = tableIdOf(d.data());
            if (!table.isEmpty()) out.insert(table);
        }
    };
    try {
        auto credit = db.collection(CommandeKeys::collection)
                          .whereEqualTo(CommandeKeys::boutiqueId, boutiqueId)
                          .whereGreaterThan(CommandeKeys::credit, 0)
                          .get();
        const docdb::QuerySnapshot withCredit = co_await credit;
        take(withCredit);
    } catch (const std::exception& e) {
        // Without them every table would read free: the floor is not read at all.
        qCInfo(lcFloor) << "orders with credit not read:" << e.what();
        throw;
    }
    try {
        auto open = db.collection(CommandeKeys::collection)
                        .whereEqualTo(CommandeKeys::boutiqueId, boutiqueId)
                        .whereEqualTo(CommandeKeys::restaurant, true)
                        .whereEqualTo(CommandeKeys::proFormat, true)
                        .get();
        const docdb::QuerySnapshot openOrders = co_await open;
        take(openOrders);
    } catch (const std::exception& e) {
        qCInfo(lcFloor) << "open pro-formas not read:" << e.what();
        // Rethrown like the first read: a set built from the credit orders alone would show tables
        // with an open pro-forma as free.
        throw;
    }
    co_return out;
}

// The arguments are taken by value because the coroutine uses them after it suspends, when the
// caller's own may have gone.
QCoro::Task<QList<TableSection>> listAvailableTables(docdb::Database db, QString sectionId, QSet<QString> occupied) {
    auto read = db.collection(TableSectionKeys::collection).whereEqualTo(TableSectionKeys::sectionId, sectionId).get();
    const docdb::QuerySnapshot snap = co_await read;
    QList<TableSection> out;
    for (const docdb::DocumentSnapshot& d : snap.docs())
        if (!occupied.contains(d.id())) out << TableSection::fromJson(d.id(), d.data());
    // Names compare character by character, so "Table 10" comes before "Table 2"; tables of equal
    // name keep the order in which they were read.
    std::stable_sort(out.begin(), out.end(), [](const TableSection& a, const TableSection& b) { return a.nom < b.nom; });
    co_return out;
}

// A booking counts from 30 minutes before now to 3 hours after, both ends included, and only
// within today. At 19:00 that means 18:30 to 22:00; at 23:00 it stops at midnight, so a booking
// for 00:30 is left out.
QCoro::Task<QSet<QString>> reservedTableIdsNearNow(docdb::Database db, platform::Clock& clock, QString boutiqueId) {
    QSet<QString> out;
    try {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMs());
        const QDateTime dayStart(now.date(), QTime(0, 0)), dayEnd(now.date().addDays(1), QTime(0, 0));
        // Only today's bookings: a shop's past ones are never read again.
        auto read = db.collection(ReservationKeys::collection)
                        .whereEqualTo(ReservationKeys::boutiqueId, boutiqueId)
                        .whereGreaterThanOrEqualTo(ReservationKeys::dateHeure, dayStart)
                        .whereLessThan(ReservationKeys::dateHeure, dayEnd)
                        .get();
        const docdb::QuerySnapshot snap = co_await read;
        const QDateTime from = now.addSecs(-30 * 60), to = now.addSecs(3 * 3600);
        for (const docdb::DocumentSnapshot& d : snap.docs()) {
            const docdb::Map& r = d.data();
            // Bookings in another status do not hold their table.
            if (r.value(ReservationKeys::status).toString() != QLatin1String("prevue")) continue;
            const QDateTime at = dateOf(r.value(ReservationKeys::dateHeure));
            // The day is tested again on the parsed date, together with the narrower window; a
            // date that does not parse drops the booking.
            if (!at.isValid() || at < dayStart || at >= dayEnd || at < from || at > to) continue;
            const docdb::Value table = r.value(ReservationKeys::table);
            // The table's copy wins when there is one, even if its id is empty; table_id is used
            // only without that copy.
            const QString id = idText(table.isMap() ? table.toMap().value(TableSectionKeys::id) : r.value(ReservationKeys::tableId));
            if (!id.isEmpty()) out.insert(id);
        }
    } catch (const std::exception& e) {
        // Not rethrown, unlike the occupancy reads: the floor can still be shown without its
        // booking marks.
        qCInfo(lcFloor) << "reservations not read:" << e.what();
    }
    co_return out;
}

QCoro::Task<FloorPlan> loadFloorPlan(docdb::Database db, platform::Clock& clock, QString boutiqueId) {
    FloorPlan plan;
    if (boutiqueId.isEmpty()) co_return plan;
    // The three reads start together.
    auto sectionsRead =
        getQueryOfflineSafe(db.collection(SectionKeys::collection).whereEqualTo(SectionKeys::boutiqueId, boutiqueId));
    auto reserved = reservedTableIdsNearNow(db, clock, boutiqueId);
    auto occupiedRead = occupiedTableIds(db, boutiqueId);
    try {
        const docdb::QuerySnapshot snap = co_await sectionsRead;
        for (const docdb::DocumentSnapshot& d : snap.docs()) {
            try {
                plan.sections.push_back(Section::fromJson(d.id(), d.data()));
            } catch (const std::exception&) {
                // A section that does not read is left out.
            }
        }
    } catch (const std::exception& e) {
        // The plan goes on without sections, and so without tables, but still gets its booked ids.
        qCInfo(lcFloor) << "sections not read:" << e.what();
    }
    plan.reservedIds = co_await reserved;
    // Awaited outside the try blocks, so a failed occupancy read ends the whole load with its
    // exception. It must be complete before the table lists start, since each one filters by it.
    const QSet<QString> occupied = co_await occupiedRead;
    std::vector<QCoro::Task<QList<TableSection>>> reads;
    // All table reads are started before the first is awaited. Result i belongs to section i, so
    // plan.sections must not change until the loop below has finished.
    for (const Section& s : plan.sections) reads.push_back(listAvailableTables(db, s.id, occupied));
    for (size_t i = 0; i < reads.size(); ++i) {
        try {
            QList<TableSection> tables = co_await reads[i];
            plan.tablesBySectionId.insert(plan.sections[i].id, tables);
        } catch (const std::exception& e) {
            qCInfo(lcFloor) << "tables of" << plan.sections[i].id << "not read:" << e.what();
            // An empty list keeps an entry for the section, and the other sections' tables are
            // still read.
            plan.tablesBySectionId.insert(plan.sections[i].id, {});
        }
    }
    co_return plan;
}

// None means the read failed, while an empty list means the shop has no servers. An exception from
// converting a single server also gives none, not a shortened list.
QCoro::Task<std::optional<QList<Utilisateur>>> servers(QString boutiqueId) {
    try {
        auto read = BoutiqueQueries::getServeurs(boutiqueId).get();
        const docdb::QuerySnapshot snap = co_await read;
        QList<Utilisateur> out;
        for (const docdb::DocumentSnapshot& d : snap.docs()) out << Utilisateur::fromJson(d.id(), d.data());
        co_return out;
    } catch (const std::exception& e) {
        qCInfo(lcFloor) << "servers not read:" << e.what();
        co_return std::nullopt;
    }
}

// Matches the letters anywhere in the name and in any case, as in "Le BAR" or "Mini-bar".
bool isBarSection(const QString& nom) { return nom.contains(QStringLiteral("bar"), Qt::CaseInsensitive); }

// " marie" gives "M"; an empty or blank name gives "?".
QString serverInitial(const QString& nom) {
    const QString t = nom.trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t.left(1).toUpper();
}

// The position wraps in both directions, so any int is a valid argument: 9 gives entry 1, and -1
// gives entry 7, because C++ leaves -1 % 8 at -1 and the added 8 brings it back into range. The 8
// must match the palette's length.
quint32 paletteColor(int position) {
    static const quint32 palette[] = {0xFF1D1D1B, 0xFF6B21A8, 0xFF0B8E36, 0xFFB91C1C,
                                      0xFFC2410C, 0xFF0E7490, 0xFF4F46E5, 0xFF047857};
    return palette[((position % 8) + 8) % 8];
}

}  // namespace RestaurantFloor
