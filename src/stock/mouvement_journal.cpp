/*
 * Turns the journal's filters into a stock movement query and works out what the screen shows from
 * the movements read. The filtering is split in two: queryFilter carries the shop, type, product
 * and days into the query, while the free text is tested by matchesSearch on documents already
 * read. loadStatistics joins both, walking the query page by page and adding up what statistics
 * finds in each page. Apart from ViewMode, which holds the table or grid choice and writes it to
 * the store, the code keeps no state between calls.
 */
#include "stock/mouvement_journal.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/paged_walk.h"
#include "foundation/view_mode_store.h"
#include "platform/key_value_store.h"
#include "session/boutique_keys.h"
#include "stock/mouvement_keys.h"

namespace MouvementJournal {

namespace {
bool filled(const std::optional<QString>& s) { return s && !s->isEmpty(); }

// A whole number from the value's text: "4" and 4 count, "5.0", 2.5 and "abc" do not.
qint64 wholeFromText(const docdb::Value& v) {
    if (v.isInt()) return v.toInt();
    if (!v.isString()) return 0;
    bool ok = false;
    // Spaces around the digits are accepted, so " 12 " gives 12; a number too large for 64 bits
    // leaves ok false and gives 0.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}
}  // namespace

// A range counts once whatever its length, and an id that is present but empty counts as unset: a
// range, an empty shop id and the search "riz" give 2.
int activeFiltersCount(const Filters& f) {
    return int(f.range.has_value()) + int(filled(f.boutiqueId)) + int(filled(f.typeMouvement)) + int(filled(f.produitId)) +
           int(!f.search.trimmed().isEmpty());
}

Mouvement::Filtre queryFilter(const Filters& f) {
    Mouvement::Filtre q;
    if (filled(f.boutiqueId)) q.boutiqueId = f.boutiqueId;
    if (filled(f.typeMouvement)) q.typeMouvement = f.typeMouvement;
    if (filled(f.produitId)) q.produitId = f.produitId;
    // Only the days reach the query, the times of the range are dropped. The search text is not
    // passed on at all, so whoever runs this query must apply matchesSearch to the results.
    if (f.range) q.jours = std::pair{f.range->first.date(), f.range->second.date()};
    return q;
}

std::pair<QDateTime, QDateTime> presetRange(int days, const QDateTime& now) {
    // With days = 7 on the 10th at 15:00, going back six times 24 hours lands on the 4th, so the
    // range runs from the 4th at 00:00 to the 10th at 23:59:59. With days = 1 it is today alone.
    const QDate first = now.addSecs(-qint64(days - 1) * 24 * 3600).date();
    return {QDateTime(first, QTime(0, 0)), QDateTime(now.date(), QTime(23, 59, 59))};
}

bool isPresetSelected(const Filters& f, int days, const QDateTime& now) {
    if (!f.range) return false;
    const auto preset = presetRange(days, now);
    // Days are compared and not times, so a range picked by hand over the same days also counts as
    // the preset.
    return f.range->first.date() == preset.first.date() && f.range->second.date() == now.date();
}

bool matchesSearch(const Mouvement& m, const QString& search) {
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty()) return true;
    if (m.note.toLower().contains(needle)) return true;
    if (m.boutique.value(BoutiqueKeys::nom).toString().toLower().contains(needle)) return true;
    if (m.typeMouvement.toLower().contains(needle)) return true;
    for (const docdb::Value& l : m.lignes) {
        if (!l.isMap()) continue;
        const docdb::Value p = l.toMap().value(MouvementKeys::produit);
        if (p.isMap() && p.toMap().value(ProduitKeys::nom).toString().toLower().contains(needle)) return true;
    }
    return false;
}

qint64 lineQuantity(const docdb::Value& v) { return wholeFromText(v); }

ArticlesCell articlesCell(const Mouvement& m) {
    ArticlesCell cell;
    const bool entry = m.typeMouvement == Mouvement::entree;
    const qsizetype shown = std::min<qsizetype>(5, qsizetype(m.lignes.size()));
    for (qsizetype i = 0; i < shown; ++i) {
        // A line that is not a map still takes a row, as "—" with quantity 0, so the rows shown
        // and the count of the rest add up to the movement's lines: 7 lines give 5 rows and a
        // count of 2.
        const docdb::Map line = m.lignes[size_t(i)].isMap() ? m.lignes[size_t(i)].toMap() : docdb::Map();
        const docdb::Map p = line.value(MouvementKeys::produit).toMap();
        const QString nom = p.value(ProduitKeys::nom).toString().isEmpty() ? QStringLiteral("—") : p.value(ProduitKeys::nom).toString();
        // The same key is read at two levels: inside the product it is the stock before the
        // movement, on the line itself it is the quantity moved. A text is accepted for the
        // quantity but gives 0 here.
        const qint64 before = p.value(MouvementKeys::stock).isInt() ? p.value(MouvementKeys::stock).toInt() : 0;
        cell.lines << QStringLiteral("• %1: %2%3 (%4)")
                          .arg(nom, entry ? QStringLiteral("+") : QStringLiteral("\u2212"))
                          .arg(lineQuantity(line.value(MouvementKeys::stock)))
                          .arg(trParams(QStringLiteral("stock_before_movement"), {{QStringLiteral("stock"), QString::number(before)}}));
    }
    if (m.lignes.size() > 5)
        cell.more = trParams(QStringLiteral("and_x_more_products"), {{QStringLiteral("count"), QString::number(m.lignes.size() - 5)}});
    return cell;
}

std::vector<Boutique> shopsForRole(std::vector<Boutique> shops, const Utilisateur& user) {
    if (!user.role || *user.role != QStringLiteral("Manager")) return shops;
    const QString own = user.boutique.value(QStringLiteral("id")).toString();
    // A manager whose own shop has no id gets an empty list, not the full one.
    std::erase_if(shops, [&](const Boutique& b) { return own.isEmpty() || b.id != own; });
    return shops;
}

Stats statistics(const std::vector<docdb::Map>& stored, const QString& search) {
    Stats s;
    const bool searching = !search.trimmed().isEmpty();
    for (const docdb::Map& m : stored) {
        if (searching) {
            try {
                // The parse serves the search alone. A document that cannot be parsed is therefore
                // left out while searching, but is counted when the search is blank.
                if (!matchesSearch(Mouvement::fromJson(QString(), m), search)) continue;
            } catch (const std::exception&) {
                continue;
            }
        }
        ++s.movements;
        const QString type = m.value(QStringLiteral("type_mouvement")).toString();
        if (type == Mouvement::entree) ++s.entries;
        else if (type == Mouvement::sortie) ++s.exits;
        const docdb::Value lignes = m.value(MouvementKeys::lignes);
        if (!lignes.isArray()) continue;
        // Each element counts as a line, but only maps add units: quantities 4 and "3" plus one
        // stray text give 3 lines and 7 units.
        s.lines += qint64(lignes.toArray().size());
        for (const docdb::Value& l : lignes.toArray())
            if (l.isMap()) s.units += wholeFromText(l.toMap().value(MouvementKeys::stock));
    }
    return s;
}

QCoro::Task<Stats> loadStatistics(docdb::Database db, Utilisateur user, Filters filters, std::function<bool()> stop, int pageSize) {
    Stats total;
    const auto read = [](docdb::Query page) { return page.get(); };
    // Holds total and filters by reference; both live in the coroutine's frame, which stays until
    // the walk below has ended.
    const auto eachPage = [&total, &filters](const docdb::QuerySnapshot& snap) {
        std::vector<docdb::Map> stored;
        for (const docdb::DocumentSnapshot& d : snap.docs()) stored.push_back(d.data());
        const Stats page = statistics(stored, filters.search);
        total.movements += page.movements;
        total.entries += page.entries;
        total.exits += page.exits;
        total.units += page.units;
        total.lines += page.lines;
    };
    // Named first: g++ 12 destroys the temporaries of a co_await's expression twice.
    QCoro::Task<bool> walking = PagedWalk::walk(Mouvement::paginate(user, queryFilter(filters), db), pageSize, read, eachPage, stop);
    co_await walking;
    co_return total;
}

ViewMode::ViewMode(platform::KeyValueStore& store) : store_(store) {
    table_ = ViewModeStore::isTable(store_, storeKey, true);
}

bool ViewMode::showTable(bool compact) {
    // A compact draw latches the choice: later wide draws stay on the grid until toggle, which
    // then flips to the table and stores that.
    if (compact) table_ = false;
    return table_;
}

void ViewMode::toggle() {
    table_ = !table_;
    ViewModeStore::write(store_, storeKey, table_);
}

}  // namespace MouvementJournal
