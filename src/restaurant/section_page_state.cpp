/*
 * Holds what the floor plan screen shows and carries out its changes. load() reads areas, tables
 * and reserved ids into locals and swaps them in together. The save, add, rename and delete
 * actions write through floor_ first and then await load(), so the lists come from a fresh read,
 * while dropTable() patches tables_ in place and starts no load. The counter started_ links
 * overlapping loads: one that is no longer the newest gives up its result. Listeners learn of new
 * state through changed().
 */
#include "restaurant/section_page_state.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "restaurant/table_section_keys.h"
#include "session/section_keys.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcFloorPage, "dorvik.restaurant.floor_page")

// A whole number from 1 up, as typed (surrounding blanks allowed); none otherwise (2.5, -1, "a").
std::optional<int> wholeFromOne(const QString& text) {
    bool ok = false;
    // Blanks are trimmed first, so " 12 " gives 12. Base 10 refuses "0x10", and a number too large
    // for int leaves ok false. "0" parses but falls to the range test.
    const int n = text.trimmed().toInt(&ok, 10);
    if (!ok || n < 1) return std::nullopt;
    return n;
}
}  // namespace

SectionPageState::SectionPageState(FloorPlanService floor, ReservationService bookings, Boutique shop, QObject* parent)
    : QObject(parent), floor_(std::move(floor)), bookings_(std::move(bookings)), shop_(std::move(shop)) {}

std::optional<Section> SectionPageState::area(const QString& areaId) const {
    // The result is a copy, so it stays usable after a reload has replaced areas_.
    for (const Section& s : areas_)
        if (s.id == areaId) return s;
    return std::nullopt;
}

void SectionPageState::toggleEditMode() {
    editMode_ = !editMode_;
    emit changed();
}

void SectionPageState::setSearch(const QString& text) {
    search_ = text;
    // Returns before the read ends; the result arrives later through changed().
    runInBackground(load(), logBackgroundFailure(QStringLiteral("floor plan load")));
}

QCoro::Task<void> SectionPageState::load() {
    // This load's ticket. If load 1 is still reading when load 2 starts, started_ is 2, and load 1
    // later finds 1 != 2 and drops its result.
    const int mine = ++started_;
    // The page may close while a read runs: nothing of it is touched after that.
    const QPointer<SectionPageState> self(this);
    // loading_ begins as true, so the first load emits nothing here; a load started during another
    // does not announce it again either.
    if (!loading_) {
        loading_ = true;
        emit changed();
    }
    try {
        // Each task is made before its await: a temporary inside a co_await expression is not
        // kept safely by this compiler.
        auto reading = floor_.sections(shop_, search_.isEmpty() ? std::nullopt : std::optional<QString>(search_)).get();
        const docdb::QuerySnapshot snap = co_await reading;
        if (!self) co_return;
        // Collected in locals, because other code can run at each await below and must keep seeing
        // the old, matching lists.
        std::vector<Section> areas;
        for (const docdb::DocumentSnapshot& d : snap.docs()) areas.push_back(Section::fromJson(d.id(), d.data()));
        QHash<QString, QList<TableSection>> tables;
        for (const Section& s : areas) {
            auto listing = floor_.availableTables(s, QSet<QString>());
            QList<TableSection> list = co_await listing;
            if (!self) co_return;
            tables.insert(s.id, std::move(list));
        }
        auto booked = bookings_.reservedTableIdsNearNow(shop_);
        const QSet<QString> reserved = co_await booked;
        if (!self) co_return;
        // A later load owns the screen: its result, not this one's, must be what shows.
        if (mine != started_) co_return;
        // No await stands between these three assignments, so nobody sees new areas with old
        // tables.
        areas_ = std::move(areas);
        tables_ = std::move(tables);
        reserved_ = reserved;
    } catch (const std::exception& e) {
        qCInfo(lcFloorPage) << "floor plan not loaded:" << e.what();
        // self is tested first: started_ belongs to the page and may be read only while the page
        // lives.
        if (!self || mine != started_) co_return;
    }
    // Reached after success and after a failure of the newest load, so the loading state ends
    // either way. A superseded load has returned before this and leaves the flag to the newer one.
    loading_ = false;
    emit changed();
}

QString SectionPageState::tableCount(int count) {
    return QString::number(count) + QStringLiteral(" table") + (count >= 2 ? QStringLiteral("s") : QString());
}

QString SectionPageState::countError(const QString& text) {
    // The checks go from blank to not whole to too many: " " is required, "2.5" is no whole
    // number, "101" is over kMaxBatch and "100" passes.
    if (text.trimmed().isEmpty()) return T("required");
    const std::optional<int> n = wholeFromOne(text);
    if (!n) return T("floor_whole_number");
    if (*n > kMaxBatch) return T("floor_batch_max");
    return {};
}

QString SectionPageState::firstNumberError(const QString& text) {
    // Unlike the count, the first number has no upper limit beyond what int holds.
    if (text.trimmed().isEmpty()) return T("required");
    return wholeFromOne(text) ? QString() : T("floor_whole_number");
}

QStringList SectionPageState::batchNames(const QString& prefix, int first, int count) {
    QStringList out;
    // Prefix "Table", first 5 and count 3 give "Table 5", "Table 6", "Table 7"; a count of 0 gives
    // an empty list.
    for (int i = 0; i < count; ++i) out << prefix + QLatin1Char(' ') + QString::number(first + i);
    return out;
}

SectionPageState::Outcome SectionPageState::failure(const char* key) const { return Outcome{false, T(key)}; }

// The parameters are taken by value because they must live in the coroutine's frame: existing is
// read again after the await, when a caller's reference could be gone.
QCoro::Task<SectionPageState::Outcome> SectionPageState::saveSection(std::optional<Section> existing, QString nom) {
    try {
        if (existing) floor_.renameSection(*existing, nom);
        else floor_.createSection(shop_, docdb::Map{{SectionKeys::nom, nom}});
    } catch (const std::exception& e) {
        qCInfo(lcFloorPage) << "area not saved:" << e.what();
        co_return failure("floor_error_generic");
    }
    // load() handles its own read errors, so a write that was accepted is still reported as a
    // success when the refresh fails.
    auto reloading = load();
    co_await reloading;
    co_return Outcome{true, T(existing ? "section_updated_success" : "section_created_success")};
}

QCoro::Task<SectionPageState::Outcome> SectionPageState::addTables(std::optional<QString> areaId, QString count, QString first,
                                                                  QString prefix) {
    // No id, and an id that is not in the loaded areas_, both end as no target.
    const std::optional<Section> target = areaId ? area(*areaId) : std::nullopt;
    if (!target) co_return failure("floor_select_section");
    // The fields are checked again here because the dereferences of wholeFromOne() below need both
    // texts to hold a number.
    if (!countError(count).isEmpty() || !firstNumberError(first).isEmpty() || prefix.isEmpty())
        co_return failure("floor_error_generic");
    const int n = *wholeFromOne(count);
    try {
        // In order, one after the other, so the names are created as numbered.
        for (const QString& name : batchNames(prefix, *wholeFromOne(first), n))
            floor_.createTable(*target, docdb::Map{{TableSectionKeys::nom, name}});
    } catch (const std::exception& e) {
        qCInfo(lcFloorPage) << "tables not created:" << e.what();
        co_return failure("floor_error_generic");
    }
    auto reloading = load();
    co_await reloading;
    // One table has its own message without a number; the plural text has its {count} replaced.
    if (n == 1) co_return Outcome{true, T("table_created_success")};
    co_return Outcome{true, T("tables_created_success").replace(QStringLiteral("{count}"), QString::number(n))};
}

QCoro::Task<SectionPageState::Outcome> SectionPageState::renameTable(TableSection table, QString nom) {
    try {
        // A write that throws returns before the reload, so the lists on screen stay as they were.
        floor_.renameTable(table, nom);
    } catch (const std::exception& e) {
        qCInfo(lcFloorPage) << "table not renamed:" << e.what();
        co_return failure("floor_error_generic");
    }
    auto reloading = load();
    co_await reloading;
    co_return Outcome{true, T("table_updated_success")};
}

QCoro::Task<SectionPageState::Outcome> SectionPageState::deleteTable(TableSection table) {
    try {
        floor_.removeTable(table);
    } catch (const std::exception& e) {
        qCInfo(lcFloorPage) << "table not deleted:" << e.what();
        co_return failure("floor_table_delete_failed");
    }
    auto reloading = load();
    co_await reloading;
    co_return Outcome{true, T("floor_table_deleted")};
}

QCoro::Task<SectionPageState::Outcome> SectionPageState::deleteSection(Section area) {
    try {
        auto removing = floor_.removeSection(std::move(area));
        // An error inside the removal task surfaces at this await, which is why it must stand
        // within the try. area has been moved from by now and must not be used below.
        co_await removing;
    } catch (const std::exception& e) {
        qCInfo(lcFloorPage) << "area not deleted:" << e.what();
        co_return failure("floor_section_delete_failed");
    }
    auto reloading = load();
    co_await reloading;
    co_return Outcome{true, T("floor_section_deleted")};
}

// message is written only after a move or a failed write. The other refusals and the ignored case
// leave it untouched, so the caller should start with an empty text.
SectionPageState::Drop SectionPageState::dropTable(const QString& tableId, const QString& targetAreaId, QString* message) {
    if (!editMode_ || !canChange()) return Drop::refused;
    const std::optional<Section> target = area(targetAreaId);
    if (!target) return Drop::refused;
    // The table is copied out, since the list entry it comes from is removed further down.
    std::optional<TableSection> table;
    for (const QList<TableSection>& list : std::as_const(tables_))
        for (const TableSection& t : list)
            if (t.id == tableId) table = t;
    if (!table) return Drop::refused;
    if (table->section.id == targetAreaId) return Drop::ignored;
    try {
        // The write comes before the lists change, so when it throws the table still shows in its
        // old area.
        floor_.moveTable(*table, *target);
    } catch (const std::exception& e) {
        qCInfo(lcFloorPage) << "table not moved:" << e.what();
        if (message) *message = T("floor_table_move_failed");
        return Drop::refused;
    }
    // Must run before the append: it removes the id from every list and would take the newly
    // placed entry too.
    for (QList<TableSection>& list : tables_)
        list.removeIf([&](const TableSection& t) { return t.id == tableId; });
    // Its own area is now the target, so that it can be dragged back.
    table->section = *target;
    // operator[] creates the list when the area has none yet. The table goes to the end until a
    // load replaces the lists.
    tables_[targetAreaId].append(*table);
    if (message) *message = T("floor_table_moved") + target->nom;
    emit changed();
    return Drop::moved;
}
