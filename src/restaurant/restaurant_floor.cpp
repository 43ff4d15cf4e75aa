/*
 * Works out which tables a shop can offer by joining sections, tables, orders and bookings that
 * are read separately. loadFloorPlan() starts the reads of sections, near bookings and
 * table-holding orders, then lists each section's tables without the occupied ones. Reserved
 * tables stay in those lists and are only named in reservedIds. The reads are coroutines that keep
 * no state between calls, and a clock or write guard passed by reference must live until its task
 * ends.
 */
#include "restaurant/restaurant_floor.h"

#include "catalogue/boutique_queries.h"
#include "clock/clock.h"
#include "docdb/database.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"
#include "restaurant/reservation_keys.h"
#include "restaurant/reservation_reading.h"
#include "restaurant/table_section_keys.h"
#include "session/section_keys.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcFloor, "dorvik.selling.floor")

constexpr qint64 kBookedBeforeSecs = 30 * 60;
constexpr qint64 kBookedAheadSecs = 3 * 3600;

// An order's table id by its text form: a table stored with a numeric id is still held.
QString tableIdOf(const docdb::Map& order) {
    const docdb::Value t = order.value(CommandeKeys::table);
    return t.isMap() ? records::textForm(t.toMap().value(TableSectionKeys::id)).value_or(QString()) : QString();
}

void holdTables(const docdb::QuerySnapshot& snap, QHash<QString, QString>& held) {
    for (const docdb::DocumentSnapshot& d : snap.docs()) {
        if (records::isExactlyTrue(d.data(), CommandeKeys::trashed)) continue;
        const QString table = tableIdOf(d.data());
        // The check matters because QHash::insert() would replace the earlier order. With two
        // credit orders on one table, credits 5 and 20, the ascending query delivers 5 first and
        // that order keeps the table.
        if (!table.isEmpty() && !held.contains(table)) held.insert(table, d.id());
    }
}
}  // namespace

namespace RestaurantFloor {

QCoro::Task<bool> shouldSkipAssignment(docdb::Database db, QString boutiqueId) {
    // Without a shop there is nothing to ask; false is also the answer to a failed read.
    if (boutiqueId.isEmpty()) co_return false;
    try {
        // Both reads at once, one document each.
        auto tables = db.collection(TableSectionKeys::collection)
                          .whereEqualTo(TableSectionKeys::sectionBoutiqueId, boutiqueId)
                          .limit(1)
                          .get();
        auto serveurs = BoutiqueQueries::getServeurs(db, boutiqueId).limit(1).get();
        const docdb::QuerySnapshot t = co_await tables;
        const docdb::QuerySnapshot s = co_await serveurs;
        // Only emptiness counts, so one document from each read is enough. A shop with one server
        // and no table gives false.
        co_return t.empty() && s.empty();
    } catch (const std::exception& e) {
        qCInfo(lcFloor) << "assignment test not read:" << e.what();
        co_return false;
    }
}

QCoro::Task<QHash<QString, QString>> occupiedTableCommandeIds(docdb::Database db, QString boutiqueId) {
    QHash<QString, QString> held;
    // Without the orders with credit every table would read free: that failure is the caller's.
    auto credit = db.collection(CommandeKeys::collection)
                      .whereEqualTo(CommandeKeys::boutiqueId, boutiqueId)
                      .whereGreaterThan(CommandeKeys::credit, 0)
                      .orderBy(CommandeKeys::credit)
                      .get();
    const docdb::QuerySnapshot withCredit = co_await credit;
    // Has to run before the pro-formas are added, since the first order met keeps the table.
    holdTables(withCredit, held);
    try {
        auto open = db.collection(CommandeKeys::collection)
                        .whereEqualTo(CommandeKeys::boutiqueId, boutiqueId)
                        .whereEqualTo(CommandeKeys::restaurant, true)
                        .whereEqualTo(CommandeKeys::proFormat, true)
                        .get();
        const docdb::QuerySnapshot openOrders = co_await open;
        // Adds orders the first query cannot match, such as a pro-forma whose credit is 0. An
        // order found by both reads changes nothing, because its table is already in the hash.
        holdTables(openOrders, held);
    } catch (const std::exception& e) {
        qCInfo(lcFloor) << "open pro-formas not read:" << e.what();
    }
    co_return held;
}

QCoro::Task<QSet<QString>> occupiedTableIds(docdb::Database db, QString boutiqueId) {
    const QHash<QString, QString> held = co_await occupiedTableCommandeIds(db, boutiqueId);
    co_return QSet<QString>(held.keyBegin(), held.keyEnd());
}

QCoro::Task<QList<TableSection>> listAvailableTables(docdb::Database db, QString sectionId, QSet<QString> leaveOut) {
    auto read = db.collection(TableSectionKeys::collection)
                    .whereEqualTo(TableSectionKeys::sectionId, sectionId)
                    .orderBy(TableSectionKeys::nom)
                    .get();
    const docdb::QuerySnapshot snap = co_await read;
    QList<TableSection> out;
    for (const docdb::DocumentSnapshot& d : snap.docs())
        if (!leaveOut.contains(d.id())) out << TableSection::fromJson(d.id(), d.data());
    co_return out;
}

QCoro::Task<QSet<QString>> reservedTableIdsNearNow(docdb::Database db, platform::Clock& clock, QString boutiqueId) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMs());
    // The end is midnight of the next date and not 24 hours after the start, so a day of 23 or 25
    // hours at a clock change is still covered exactly.
    const QDateTime dayStart(now.date(), QTime(0, 0)), dayEnd(now.date().addDays(1), QTime(0, 0));
    // Only today's bookings: a shop's past ones are never read again.
    auto read = db.collection(ReservationKeys::collection)
                    .whereEqualTo(ReservationKeys::boutiqueId, boutiqueId)
                    .whereEqualTo(ReservationKeys::status, ReservationStatus::prevue)
                    .whereGreaterThanOrEqualTo(ReservationKeys::dateHeure, dayStart)
                    .whereLessThan(ReservationKeys::dateHeure, dayEnd)
                    .get();
    const docdb::QuerySnapshot snap = co_await read;
    // At 12:00 the window runs from 11:30 to 15:00. At 22:30 it would reach 01:30, but the query
    // stops at midnight, so a booking at 00:30 is not counted.
    const QDateTime from = now.addSecs(-kBookedBeforeSecs), to = now.addSecs(kBookedAheadSecs);
    QSet<QString> out;
    for (const docdb::DocumentSnapshot& d : snap.docs()) {
        const QDateTime at = ReservationReading::dateHeure(d.data(), now);
        const QString table = ReservationReading::tableId(d.data()).value_or(QString());
        if (!table.isEmpty() && at >= from && at <= to) out.insert(table);
    }
    co_return out;
}

QCoro::Task<FloorPlan> loadFloorPlan(docdb::Database db, WriteGuardService& guard, platform::Clock& clock, QString boutiqueId) {
    FloorPlan plan;
    if (boutiqueId.isEmpty()) co_return plan;
    // The three reads start together.
    auto sectionsRead =
        getQueryOfflineSafe(guard, db.collection(SectionKeys::collection).whereEqualTo(SectionKeys::boutiqueId, boutiqueId));
    // A failure inside a started task surfaces at its co_await and not here, so each await below
    // settles whether that part may stay empty.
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
        qCInfo(lcFloor) << "sections not read:" << e.what();
    }
    try {
        plan.reservedIds = co_await reserved;
    } catch (const std::exception& e) {
        qCInfo(lcFloor) << "reservations not read:" << e.what();
    }
    // Needed before any table listing starts, because the listings leave these ids out. It stands
    // outside a try, so a failure here ends the whole plan.
    const QSet<QString> occupied = co_await occupiedRead;
    std::vector<QCoro::Task<QList<TableSection>>> reads;
    // reads[i] belongs to plan.sections[i]; the sections must not be reordered or changed until
    // the loop below has matched the results by index.
    for (const Section& s : plan.sections) reads.push_back(listAvailableTables(db, s.id, occupied));
    for (size_t i = 0; i < reads.size(); ++i) {
        try {
            QList<TableSection> tables = co_await reads[i];
            plan.tablesBySectionId.insert(plan.sections[i].id, tables);
        } catch (const std::exception& e) {
            qCInfo(lcFloor) << "tables of" << plan.sections[i].id << "not read:" << e.what();
            // A failed section still gets an entry, so each section of the plan has a key in
            // tablesBySectionId, with an empty list when its tables could not be read.
            plan.tablesBySectionId.insert(plan.sections[i].id, {});
        }
    }
    co_return plan;
}

QCoro::Task<std::optional<QList<Utilisateur>>> servers(docdb::Database db, QString boutiqueId) {
    try {
        auto read = BoutiqueQueries::getServeurs(db, boutiqueId).get();
        const docdb::QuerySnapshot snap = co_await read;
        QList<Utilisateur> out;
        // A server whose record throws turns the whole answer into none, unlike loadFloorPlan(),
        // which drops just the bad section. An empty list means that the read worked and found
        // nobody.
        for (const docdb::DocumentSnapshot& d : snap.docs()) out << Utilisateur::fromJson(d.id(), d.data());
        co_return out;
    } catch (const std::exception& e) {
        qCInfo(lcFloor) << "servers not read:" << e.what();
        co_return std::nullopt;
    }
}

bool isBarSection(const QString& nom) { return nom.contains(QStringLiteral("bar"), Qt::CaseInsensitive); }

QString serverInitial(const QString& nom) {
    const QString t = nom.trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t.left(1).toUpper();
}

quint32 paletteColor(int position) {
    static const quint32 palette[] = {0xFF1D1D1B, 0xFF6B21A8, 0xFF0B8E36, 0xFFB91C1C,
                                      0xFFC2410C, 0xFF0E7490, 0xFF4F46E5, 0xFF047857};
    // The second step keeps negative positions in range, as % keeps the sign in C++: -1 gives -1,
    // then 7, while 9 gives 1. The 8 must match the number of colours above.
    return palette[((position % 8) + 8) % 8];
}

}  // namespace RestaurantFloor
