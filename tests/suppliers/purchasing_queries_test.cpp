// Every query form of the purchasing lists, on a store that keeps only the declared indexes,
// against a plain filter-and-sort of the same documents.
#include "suppliers/bon_commande_data.h"
#include "suppliers/fournisseur_data.h"
#include "suppliers/fournisseur_trace_service.h"
#include "suppliers/livraison_fournisseur_data.h"
#include "suppliers_fixture.h"

#include "foundation/search_terms.h"

#include <QRandomGenerator>

#include <algorithm>
#include <functional>

using namespace docdb;

namespace {

// One document in plain form, the common source of both sides of each comparison: stored() turns
// it into what the store holds, and expected() filters and sorts it directly.
struct Doc {
    QString id, boutique, fournisseur, fournisseurNom, utilisateur, statut, numero;
    QDateTime date;
    // The day as a number, 2 March 2024 giving 20240302, so that comparing numbers compares days.
    qint64 dateOnly() const { return date.date().year() * 10000 + date.date().month() * 100 + date.date().day(); }
    // Computed from the number and the supplier's name by the application's own term builder. The
    // stored terms and the expected matches both come from here, so they cannot drift apart.
    QStringList terms() const { return SearchTerms::setSearchParam(numero + " " + fournisseurNom); }
};

// Holds the 90 documents that every query is judged on. A test stores them in a collection, then
// compares run(), the ids the engine returns, with expected(), the ids a plain loop over the same
// documents gives, order included.
class PurchasingQueries : public SuppliersFixture {
protected:
    std::vector<Doc> docs;

    PurchasingQueries() {
        // A fixed seed gives the same documents on each run, so a failure can be repeated.
        QRandomGenerator rng(117);
        const QStringList statuts{"enAttente", "valide", "recu", "annule"};
        const QStringList noms{"Sow Import", "Bah Frères", "Diallo Négoce"};
        for (int i = 0; i < 90; ++i) {
            Doc d;
            // Padded to two digits, d00 to d89, so that the order of ids as text is also the order
            // of creation. Ties are settled by id.
            d.id = QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0'));
            // Every seventh document, 13 of the 90, belongs to the other shop, so that a query
            // which forgets its shop returns too much.
            d.boutique = i % 7 == 0 ? "B2" : "B1";
            const int f = int(rng.bounded(3));
            d.fournisseur = QStringLiteral("f%1").arg(f);
            d.fournisseurNom = noms[f];
            d.utilisateur = rng.bounded(2) ? "u1" : "u2";
            d.statut = statuts[int(rng.bounded(4))];
            d.numero = QStringLiteral("BC%1").arg(i + 1, 6, 10, QLatin1Char('0'));
            // Days run from 1 to 6 March, wider than the 2 to 4 March range used below, and times
            // stop at the minute.
            d.date = QDateTime(QDate(2024, 3, 1 + int(rng.bounded(6))), QTime(int(rng.bounded(24)), int(rng.bounded(60))));
            docs.push_back(d);
        }
    }
    // One shape serves all the collections: orders and deliveries are read by number, date and
    // status, suppliers by the top-level nom, which repeats the supplier's name.
    Map stored(const Doc& d) const {
        Array terms;
        for (const QString& t : d.terms()) terms.push_back(Value(t));
        return Map{{"numero", d.numero}, {"date", Value(d.date)}, {"date_only", d.dateOnly()}, {"statut", d.statut},
                   {"boutique", Map{{"id", d.boutique}}}, {"fournisseur", Map{{"id", d.fournisseur}, {"nom", d.fournisseurNom}}},
                   {"utilisateur", Map{{"id", d.utilisateur}}}, {"nom", d.fournisseurNom}, {"search_terme", terms}};
    }
    void store(const QString& collection) {
        for (const Doc& d : docs) set(collection + "/" + d.id, stored(d));
    }
    QStringList run(const Query& q) {
        QStringList ids;
        // Kept in a variable because the loop walks docs() of it; a temporary snapshot could be
        // gone before the first step.
        const QuerySnapshot snap = await(q.get());
        for (const DocumentSnapshot& s : snap.docs()) ids << s.id();
        return ids;
    }
    using Keep = std::function<bool(const Doc&)>;
    using Before = std::function<bool(const Doc&, const Doc&)>;
    // A negative limit means no limit. The cut comes after the sort, so it keeps the first
    // documents in the asked order and not the first ones created.
    QStringList expected(const Keep& keep, const Before& before, int limit = -1) const {
        std::vector<Doc> kept;
        std::copy_if(docs.begin(), docs.end(), std::back_inserter(kept), keep);
        // The order is tried both ways, and only when neither document comes before the other does
        // the id decide. Ids are unique, so no two documents compare equal and exactly one answer
        // is right.
        std::stable_sort(kept.begin(), kept.end(), [&](const Doc& a, const Doc& b) {
            if (before(a, b)) return true;
            if (before(b, a)) return false;
            return a.id < b.id;  // the engine's order among equals: by document id
        });
        QStringList ids;
        for (const Doc& d : kept)
            if (limit < 0 || ids.size() < limit) ids << d.id;
        return ids;
    }
    static bool newest(const Doc& a, const Doc& b) { return a.date > b.date; }
    static bool oldest(const Doc& a, const Doc& b) { return a.date < b.date; }
};

}  // namespace

TEST_F(PurchasingQueries, OrdersListsAndAccountReadsMatchAPlainFilterAndSort) {
    store("bons_commande");
    BonCommandeData bons(supplierSources());
    const auto shop = [](const Doc& d) { return d.boutique == "B1"; };
    const std::pair<QDate, QDate> range{QDate(2024, 3, 2), QDate(2024, 3, 4)};
    // Both ends of the range belong to it, as in the range given to paginate().
    const auto inRange = [&](const Doc& d) { return d.dateOnly() >= 20240302 && d.dateOnly() <= 20240304; };
    // With a range the days go up while the times within a day go down: 2 March 18:00, 2 March
    // 09:00, then 3 March 20:00.
    const Before byDayThenNewest = [](const Doc& a, const Doc& b) {
        return a.dateOnly() != b.dateOnly() ? a.dateOnly() < b.dateOnly() : a.date > b.date;
    };
    const std::optional<QString> none;
    struct Case {
        const char* what;
        Query query;
        QStringList want;
    };
    // Each case pairs a query with the ids it must give. Words are searched as typed, "Bah" or
    // "BC00001", while the expected side looks for the lower-case term, so the query has to fold
    // case. BC00001 begins the numbers BC000010 to BC000019 but not BC000001. The last query is
    // written out by hand and runs oldest first, unlike the lists.
    const std::vector<Case> cases{
        {"the shop's", bons.paginate("B1", none, std::nullopt), expected(shop, newest)},
        {"a day range", bons.paginate("B1", none, std::nullopt, range), expected([&](const Doc& d) { return shop(d) && inRange(d); }, byDayThenNewest)},
        {"a status", bons.paginate("B1", none, StatutBonCommande::recu),
         expected([&](const Doc& d) { return shop(d) && d.statut == "recu"; }, newest)},
        {"a supplier", bons.paginate("B1", QString("f1"), std::nullopt), expected([&](const Doc& d) { return shop(d) && d.fournisseur == "f1"; }, newest)},
        {"a supplier's status", bons.paginate("B1", QString("f1"), StatutBonCommande::valide),
         expected([&](const Doc& d) { return shop(d) && d.fournisseur == "f1" && d.statut == "valide"; }, newest)},
        {"a user", bons.paginate("B1", none, std::nullopt, std::nullopt, none, QString("u2")),
         expected([&](const Doc& d) { return shop(d) && d.utilisateur == "u2"; }, newest)},
        {"a term", bons.paginate("B1", none, std::nullopt, std::nullopt, QString("Bah")),
         expected([&](const Doc& d) { return shop(d) && d.terms().contains("bah"); }, newest)},
        {"a term and a status in a range", bons.paginate("B1", none, StatutBonCommande::annule, range, QString("BC00001")),
         expected([&](const Doc& d) { return shop(d) && d.terms().contains("bc00001") && d.statut == "annule" && inRange(d); }, byDayThenNewest)},
        {"the account's received orders", world.db().collection("bons_commande").whereEqualTo("boutique.id", "B1").whereEqualTo("fournisseur.id", "f2")
                                              .whereEqualTo("statut", "recu").orderBy("date"),
         expected([&](const Doc& d) { return shop(d) && d.fournisseur == "f2" && d.statut == "recu"; }, oldest)},
    };
    // The ids are joined into one string so that a failure prints both lists whole, next to the
    // name of the case.
    for (const Case& c : cases) EXPECT_EQ(run(c.query).join(" "), c.want.join(" ")) << c.what;
}

TEST_F(PurchasingQueries, DeliveriesSuppliersAndTracesMatchAPlainFilterAndSort) {
    // The same 90 documents go into each collection; the queries differ by the fields they read.
    for (const char* collection : {"livraisons_fournisseur", "traces_fournisseur", "fournisseurs"}) store(collection);
    LivraisonFournisseurData livraisons(supplierSources());
    FournisseurData fournisseurs(supplierSources());
    FournisseurTraceService trail(supplierSources());
    const auto shop = [](const Doc& d) { return d.boutique == "B1"; };
    // The supplier's id is captured by value because the returned function outlives the parameter;
    // the shop filter lives as long as the test and can be held by reference.
    const auto of = [&](const QString& f) { return [&, f](const Doc& d) { return shop(d) && d.fournisseur == f; }; };
    // There are only three names for the 77 documents of B1, so most places in this list are
    // settled by the id.
    const Before byName = [](const Doc& a, const Doc& b) { return a.fournisseurNom < b.fournisseurNom; };
    EXPECT_EQ(run(livraisons.paginate("B1", std::nullopt)), expected(shop, newest));
    EXPECT_EQ(run(livraisons.paginate("B1", QString("f0"))), expected(of("f0"), newest));
    EXPECT_EQ(run(world.db().collection("livraisons_fournisseur").whereEqualTo("boutique.id", "B1").whereEqualTo("fournisseur.id", "f1").orderBy("date")),
              expected(of("f1"), oldest));
    // The trail stops at its own load limit, so the expected list is cut at the same constant.
    EXPECT_EQ(run(trail.query("B1", "f2")), expected(of("f2"), newest, FournisseurTraceService::kLoadLimit));
    EXPECT_EQ(run(fournisseurs.paginate("B1")), expected(shop, byName));
    EXPECT_EQ(run(fournisseurs.paginate("B1", QString("DIA"))), expected([&](const Doc& d) { return shop(d) && d.terms().contains("dia"); }, byName));
}
