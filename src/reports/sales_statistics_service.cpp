/*
 * Adds up a snapshot of order documents in one pass and returns totals, rankings and the list of
 * payments taken on another day. visibleOrders first picks the orders that count, then compute
 * reads the client, cashier, payments and lines of each one. Fields pass through tolerant readers
 * such as wholeNumber, scalarText and readOrderDate, so a bad value becomes a fallback and the
 * pass goes on. Groups are filled in the order their names are met and ranked once the pass is
 * over. Nothing is kept between calls.
 */
#include "reports/sales_statistics_service.h"

#include "catalogue/produit_keys.h"
#include "catalogue/wholesale_prices.h"
#include "foundation/dates.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"
#include "session/utilisateur_keys.h"

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

namespace SalesStatisticsService {

namespace {
namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;


// A missing or unreadable amount becomes 0 and so leaves a total unchanged.
qint64 whole(const Map& m, const QString& key) { return wholeNumber(m.value(key)).value_or(0); }
// Only a real boolean counts: the text "true" or the number 1 is read as false.
bool isTrue(const Map& m, const QString& key) {
    const Value v = m.value(key);
    return v.isBool() && v.toBool();
}
QString text(const Value& v) { return scalarText(v); }
bool present(const Value& v) { return !v.isNull(); }

// One grouping by name that remembers the order names were first met.
template <typename Stat>
struct Grouped {
    std::vector<Stat> entries;
    // Holds positions and not pointers, because entries may move in memory as it grows.
    std::map<QString, size_t> at;
    // make runs only for a new name, so details such as phone, email or category come from the
    // first order or line that has it. The returned reference holds only until another name is
    // added to the same group.
    Stat& of(const QString& name, const std::function<Stat()>& make) {
        const auto it = at.find(name);
        if (it != at.end()) return entries[it->second];
        // The size is taken before the push, which makes it the index of the entry about to be
        // added.
        at.emplace(name, entries.size());
        entries.push_back(make());
        return entries.back();
    }
};

// Largest first; equal keys by name, then as met (the sort is stable).
template <typename Stat, typename Key>
std::vector<Stat> ranked(std::vector<Stat> v, Key key) {
    std::stable_sort(v.begin(), v.end(), [&](const Stat& a, const Stat& b) {
        if (key(a) != key(b)) return key(a) > key(b);
        return a.nom < b.nom;
    });
    return v;
}
}  // namespace

QString scalarText(const Value& v) {
    if (v.isString()) return v.toString();
    if (v.isInt()) return QString::number(v.toInt());
    if (v.isDouble()) return QString::number(v.toDouble());
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

std::optional<qint64> wholeNumber(const Value& value) {
    if (value.isInt()) return value.toInt();
    if (value.isString()) {
        bool ok = false;
        // " 12 " gives 12, while "12 kg", "1500.5" or a number too large for 64 bits gives none. A
        // value stored as a double gives none as well, even 3.0.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

bool isVisible(const Map& order, bool includeOpenRestaurantOrders) {
    // An archive id that is null or an empty text does not hide the order.
    const Value archive = order.value(K::currencyArchiveId);
    if (present(archive) && !text(archive).isEmpty()) return false;
    if (!includeOpenRestaurantOrders) return true;
    // Reached only with the flag on. A pro-forma that is not a restaurant order is dropped here,
    // yet counts when the flag is off; an order that is not a pro-forma counts either way.
    return !isTrue(order, K::proFormat) || isTrue(order, K::restaurant);
}

// The pointers lead into the caller's snapshot, which must stay alive and unchanged while they are
// used.
std::vector<const Map*> visibleOrders(const Snapshot& orders, bool includeOpenRestaurantOrders) {
    std::vector<const Map*> out;
    for (const Map& o : orders)
        if (isVisible(o, includeOpenRestaurantOrders)) out.push_back(&o);
    return out;
}

std::optional<QDateTime> readOrderDate(const Value& value) {
    if (value.isTimestamp()) return value.toDateTime().toLocalTime();
    if (value.isString()) {
        try {
            // A malformed text throws here and is turned into "no date", so one bad field cannot
            // end the whole count.
            return Dates::parseIsoDateTime(value.toString());
        } catch (const std::invalid_argument&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool isPriorDayOrderPayment(const Map& order, const Map& payment) {
    // The stored flag settles it without looking at the dates.
    if (isTrue(payment, PaiementKeys::jourAnterieur)) return true;
    const auto paid = readOrderDate(payment.value(PaiementKeys::datePaiement));
    const auto ordered = readOrderDate(order.value(K::dateCommande));
    // Calendar days are compared, not elapsed time: ordered at 23:50 and paid at 00:10 the next
    // day counts, ordered at 08:00 and paid at 19:00 does not. If either date is unreadable the
    // answer is no.
    return paid && ordered && paid->date() != ordered->date();
}

SalesStatisticsResult compute(const Snapshot& orders, bool includeOpenRestaurantOrders) {
    SalesStatisticsResult r;
    Grouped<SalesClientStat> clients;
    Grouped<SalesAgentStat> agents;
    Grouped<SalesCategoryStat> categories;
    Grouped<SalesArticleStat> articles;
    // Position of each method in r.parMethode. Methods stay in the order they were first met; they
    // are not ranked like the other groups.
    std::map<QString, size_t> methodAt;

    for (const Map* op : visibleOrders(orders, includeOpenRestaurantOrders)) {
        const Map& o = *op;
        const qint64 paye = whole(o, K::montantPayer);
        const bool enGros = isTrue(o, K::commandeEnGros);

        const Value client = o.value(K::client);
        // An order without a named client still counts in the totals, so the client table can add
        // up to less than the amount paid. The cashier below follows the same rule.
        if (client.isMap() && present(client.toMap().value(ClientKeys::nom))) {
            const Map& c = client.toMap();
            auto& s = clients.of(text(c.value(ClientKeys::nom)), [&] {
                const Value tel = c.value(ClientKeys::telephone);
                return SalesClientStat{text(c.value(ClientKeys::nom)), present(tel) ? text(tel) : notAvailable, 0, 0};
            });
            // The client is credited with the order's paid amount, not with the value of its
            // lines.
            s.montant += paye;
            ++s.commandes;
        }
        const Value caissier = o.value(K::caissier);
        if (caissier.isMap() && present(caissier.toMap().value(UtilisateurKeys::nom))) {
            const Map& c = caissier.toMap();
            auto& s = agents.of(text(c.value(UtilisateurKeys::nom)), [&] {
                const Value email = c.value(UtilisateurKeys::email);
                return SalesAgentStat{text(c.value(UtilisateurKeys::nom)), present(email) ? text(email) : notAvailable, 0, 0};
            });
            s.montant += paye;
            ++s.commandes;
        }

        const Value paiements = o.value(K::paiements);
        if (paiements.isArray()) {
            for (const Value& pv : paiements.toArray()) {
                if (!pv.isMap()) continue;
                const Map& p = pv.toMap();
                const Value m = p.value(PaiementKeys::methode);
                const QString methode = present(m) ? text(m) : otherMethod;
                // An unreadable amount adds 0, but its method still gets a row.
                const qint64 montant = whole(p, PaiementKeys::montant);
                const auto it = methodAt.find(methode);
                if (it == methodAt.end()) {
                    methodAt.emplace(methode, r.parMethode.size());
                    r.parMethode.emplace_back(methode, montant);
                } else {
                    r.parMethode[it->second].second += montant;
                }
                if (isPriorDayOrderPayment(o, p)) {
                    // The day shown is the first readable one of the payment's origin date, the
                    // order's origin date and the order date. When none can be read the payment is
                    // still listed, without a day.
                    std::optional<QDateTime> day = readOrderDate(p.value(PaiementKeys::dateOrigine));
                    if (!day) day = readOrderDate(o.value(K::dateCommandeOrigine));
                    if (!day) day = readOrderDate(o.value(K::dateCommande));
                    const Value numero = o.value(K::numeroCommande);
                    r.paiementsAnterieurs.push_back({present(numero) ? text(numero) : QString(), methode, montant, day});
                }
            }
        }

        const Value lignes = o.value(K::lignes);
        if (lignes.isArray()) {
            for (const Value& lv : lignes.toArray()) {
                if (!lv.isMap()) continue;
                const Map& line = lv.toMap();
                const Value pv = line.value(K::produit);
                if (!pv.isMap()) continue;
                const Map& produit = pv.toMap();
                // A missing or unreadable quantity counts as one unit, not as 0 like the amounts,
                // so the line still brings in its price.
                const qint64 quantite = wholeNumber(line.value(K::quantite)).value_or(1);
                const Value cv = line.value(K::conditionnement);
                const Map unit = cv.isMap() ? cv.toMap() : Map();
                const Value cat = produit.value(ProduitKeys::categorie);
                const Value catNom = cat.isMap() ? cat.toMap().value(K::nom) : Value();
                const QString categorie = present(catNom) ? text(catNom) : noCategory;
                const Value nomV = produit.value(ProduitKeys::nom);
                const QString nom = present(nomV) ? text(nomV) : unknownName;
                // The price rules read the quantity from the line: a missing one is 1 here too.
                Map priced = line;
                // Changes a copy, so the snapshot keeps its original line.
                priced.insert(K::quantite, Value(quantite));
                const qint64 prix = WholesalePrices::getPrixUnitaireLigne(enGros, priced);
                const bool gros = WholesalePrices::estPrixEnGrosApplique(unit, enGros, prix, produit, quantite);
                // 3 units at 1500 make 4500. This amount goes to the category, the article and
                // totalLignes alike, which keeps the category shares parts of one whole.
                const qint64 montant = quantite * prix;

                auto& c = categories.of(categorie, [&] { return SalesCategoryStat{categorie, 0, 0, 0}; });
                // Articles are grouped by name: two products with the same name share a row, under
                // the category of the one met first. The category table still follows the category
                // of each line.
                auto& a = articles.of(nom, [&] { return SalesArticleStat{nom, categorie, 0, 0, 0}; });
                c.montant += montant;
                c.quantite += double(quantite);
                a.montant += montant;
                a.quantite += double(quantite);
                if (gros) {
                    ++c.lignesPrixGros;
                    ++a.lignesPrixGros;
                    r.totalLignesPrixGros += montant;
                }
                r.totalLignes += montant;
            }
        }

        // Follows the order's flag alone, whereas totalLignesPrixGros needs a wholesale price to
        // have applied to the line.
        if (enGros) ++r.nombreCommandesEnGros;
        r.totalBenefice += whole(o, K::benefice);
        r.totalCredit += whole(o, K::credit);
        r.totalReduction += whole(o, K::reduction);
        r.totalMontantPayer += paye;
        ++r.nombreCommandes;
    }

    const auto byAmount = [](const auto& s) { return s.montant; };
    r.categories = ranked(std::move(categories.entries), byAmount);
    // Copies the entries because the next line ranks them again by quantity. Only that second call
    // may move them, so the two must keep this order.
    r.articlesParMontant = ranked(articles.entries, byAmount);
    r.articlesParQuantite = ranked(std::move(articles.entries), [](const SalesArticleStat& s) { return s.quantite; });
    r.clients = ranked(std::move(clients.entries), byAmount);
    r.agents = ranked(std::move(agents.entries), byAmount);
    return r;
}

}  // namespace SalesStatisticsService
