/*
 * Compares two versions of an order and returns sections ready to display. General facts and
 * amounts become value rows holding both texts and a flag for a difference, and they are listed
 * even when equal. Articles and payment methods become item rows that name only what was removed,
 * added or changed, with a single "no differences" row when nothing was. Lines are first reduced
 * to one entry per product id, and the comparison works on those entries.
 */
#include "order_management/commande_diff.h"

#include "foundation/record_fields.h"
#include "order_management/commande_detail_view.h"
#include "order_management/commande_lignes_view.h"

#include <QHash>
#include <QSet>

#include <utility>

namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace CommandeDiff {

namespace {

// The quantity is kept as display text, and that text is also what articles compares.
struct Product {
    QString id;
    QString name;
    QString quantity;
};

// Each product once, where it first appears, with its last line's name and quantity.
std::vector<Product> products(const Commande& order) {
    std::vector<Product> out;
    // Maps a product id to its position in the result. Lines whose product has no readable id
    // share one key and so end up as one entry.
    QHash<QString, size_t> at;
    for (const Value& l : order.lignes) {
        if (!l.isMap()) continue;
        const Value p = l.toMap().value(K::produit);
        const Map produit = p.isMap() ? p.toMap() : Map();
        const QString id = records::textForm(produit.value(K::id)).value_or(QString());
        Product entry{id, records::textForm(produit.value(K::nom)).value_or(QString()),
                      CommandeLignesView::quantityText(l.toMap().value(K::quantite))};
        // A repeated product overwrites its entry in place, and quantities are not summed: lines A
        // 2, B 1, A 5 give A 5, B 1.
        if (const auto it = at.find(id); it != at.end()) out[*it] = std::move(entry);
        else {
            at.insert(id, out.size());
            out.push_back(std::move(entry));
        }
    }
    return out;
}

// The pointer leads into the given list, so it holds only while that list is alive and unmodified.
const Product* find(const std::vector<Product>& list, const QString& id) {
    for (const Product& p : list)
        if (p.id == id) return &p;
    return nullptr;
}

// Keeps the order of the first list and names each missing item once: cash, card, cash against
// card gives cash.
QStringList missingFrom(const QStringList& from, const QStringList& other) {
    const QSet<QString> others(other.begin(), other.end());
    QStringList out;
    for (const QString& m : from)
        if (!others.contains(m) && !out.contains(m)) out << m;
    return out;
}

// The flag compares the raw amounts, so it does not depend on how they are formatted.
ValueRow money(const char* key, qint64 original, qint64 current, const QString& devise) {
    return {QString::fromLatin1(key), CommandeDetailView::money(original, devise), CommandeDetailView::money(current, devise),
            original != current};
}

}  // namespace

// Rows come in three groups: removed, added, then changed quantity. A product moving from 2 to 3
// gives one changed row under its earlier name, and one with the same quantity gives none, even if
// its name or price differs.
std::vector<ItemRow> articles(const Commande& original, const Commande& current) {
    using Kind = ItemRow::Kind;
    const std::vector<Product> before = products(original);
    const std::vector<Product> after = products(current);
    std::vector<ItemRow> rows;
    for (const Product& p : before)
        if (!find(after, p.id)) rows.push_back({Kind::removedLine, p.name, p.quantity, {}, {}});
    for (const Product& p : after)
        if (!find(before, p.id)) rows.push_back({Kind::addedLine, p.name, {}, p.quantity, {}});
    for (const Product& p : before)
        if (const Product* now = find(after, p.id); now && now->quantity != p.quantity)
            rows.push_back({Kind::changedQuantity, p.name, p.quantity, now->quantity, {}});
    if (rows.empty()) rows.push_back({Kind::noArticleDifferences, {}, {}, {}, {}});
    return rows;
}

// The same list difference is run in both directions. Only the methods are compared, so a
// different amount paid by the same method shows up under the amounts instead.
std::vector<ItemRow> payments(const Commande& original, const Commande& current) {
    using Kind = ItemRow::Kind;
    std::vector<ItemRow> rows;
    if (const QStringList removed = missingFrom(original.methodes, current.methodes); !removed.isEmpty())
        rows.push_back({Kind::removedMethods, {}, {}, {}, removed});
    if (const QStringList added = missingFrom(current.methodes, original.methodes); !added.isEmpty())
        rows.push_back({Kind::newMethods, {}, {}, {}, added});
    if (rows.empty()) rows.push_back({Kind::noPaymentDifferences, {}, {}, {}, {}});
    return rows;
}

std::vector<Section> compare(const Commande& original, const Commande& current, const QString& devise) {
    // Cashiers are compared by the name shown, so two records with the same name count as equal.
    const auto cashier = [](const Commande& c) { return records::textForm(c.caissier.value(K::nom)).value_or(QString()); };
    Section general{QStringLiteral("general_information"), QStringLiteral("info"), {}, {}};
    general.values.push_back({QStringLiteral("order_number"), QStringLiteral("#") + original.numeroCommande,
                              QStringLiteral("#") + current.numeroCommande, original.numeroCommande != current.numeroCommande});
    // The stored dates are compared, not their texts: two times in the same minute read alike and
    // still count as different.
    general.values.push_back({QStringLiteral("order_date"), CommandeDetailView::dateText(original.dateCommande),
                              CommandeDetailView::dateText(current.dateCommande), original.dateCommande != current.dateCommande});
    general.values.push_back({QStringLiteral("cashier"), cashier(original), cashier(current), cashier(original) != cashier(current)});
    Section amounts{QStringLiteral("amounts"), QStringLiteral("payments"), {}, {}};
    amounts.values = {money("total_ht", original.montantHt, current.montantHt, devise),
                      money("total_ttc", original.montantTtc, current.montantTtc, devise),
                      money("vat", original.montantTva, current.montantTva, devise),
                      money("amount_paid", original.montantPayer, current.montantPayer, devise),
                      money("credit", original.credit, current.credit, devise),
                      money("reduction", original.reduction, current.reduction, devise)};
    Section lines{QStringLiteral("articles"), QStringLiteral("shopping_cart"), {}, articles(original, current)};
    Section methods{QStringLiteral("payments"), QStringLiteral("payment"), {}, payments(original, current)};
    return {std::move(general), std::move(amounts), std::move(lines), std::move(methods)};
}

}  // namespace CommandeDiff
