#pragma once

#include "docdb/database.h"
#include "session/boutique.h"
#include "session/utilisateur.h"
#include "stock/mouvement.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace platform {
class KeyValueStore;
}  // namespace platform

// The rules of the stock movement journal without its widgets: its filters, its free-text
// search, the articles cell of a row, the shops a user may pick and the figures of the strip.
namespace MouvementJournal {

struct Filters {
    std::optional<std::pair<QDateTime, QDateTime>> range;
    std::optional<QString> boutiqueId;
    std::optional<QString> typeMouvement;
    std::optional<QString> produitId;
    QString search;
};

int activeFiltersCount(const Filters& f);
// The journal query's own filters (blank ones left out).
Mouvement::Filtre queryFilter(const Filters& f);
// From local midnight of the day (days − 1) before now to today at 23:59:59.
std::pair<QDateTime, QDateTime> presetRange(int days, const QDateTime& now);
bool isPresetSelected(const Filters& f, int days, const QDateTime& now);
// A blank search matches all; else the note, the shop's name, the stored type or a line's product name.
bool matchesSearch(const Mouvement& m, const QString& search);

// A line's quantity: a whole number, or a text holding one; anything else 0.
qint64 lineQuantity(const docdb::Value& v);

// At most five "• name: ±quantity (stock before)" lines, then the "and @count more" line.
struct ArticlesCell {
    QStringList lines;
    std::optional<QString> more;
};
ArticlesCell articlesCell(const Mouvement& m);

// The shops a user may pick: a manager only his own.
std::vector<Boutique> shopsForRole(std::vector<Boutique> shops, const Utilisateur& user);

struct Stats {
    qint64 movements = 0;
    qint64 entries = 0;
    qint64 exits = 0;
    qint64 units = 0;
    qint64 lines = 0;
};
// Straight from the stored maps of the documents that pass the search.
Stats statistics(const std::vector<docdb::Map>& stored, const QString& search);
// Reads the whole journal for the filters, pageSize movements at a time after a cursor, a turn
// of the event loop before each page: the embedded engine answers inside the call, and the
// screen paints and takes input between two pages. stop(), asked before each page and after
// it, ends the read early (its figures are then partial, for a caller that no longer wants
// them). Throws when the query fails.
inline constexpr int kStatsPageSize = 500;
QCoro::Task<Stats> loadStatistics(docdb::Database db, Utilisateur user, Filters filters, std::function<bool()> stop = {},
                                  int pageSize = kStatsPageSize);

// The table only on a wide layout; drawing a compact one turns the table off for the screen's
// life, leaving the stored choice as it was.
class ViewMode {
public:
    static inline const QString storeKey = QStringLiteral("viewTypeMouvement");
    explicit ViewMode(platform::KeyValueStore& store);
    bool showTable(bool compact);
    bool isTableView() const { return table_; }
    // The wide layout's switch: flips and stores "table" or "grid".
    void toggle();

private:
    platform::KeyValueStore& store_;
    bool table_ = true;
};

}  // namespace MouvementJournal
