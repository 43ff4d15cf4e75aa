/*
 * Checks the warehouse record: how stored maps are read, which warehouses a shop's picker offers,
 * and how creating, updating and removing one behave. Reading is tested on plain maps, the rest
 * through the fixture's document store. Writes are started by the call and may land later, so
 * tests pump the event loop until the stored document shows the change before they compare it.
 * Removal switches a warehouse to inactive and keeps its document.
 */
#include "stock/entrepot.h"

#include "roles/role_permission_service.h"
#include "stock/stock_error.h"
#include "stock_fixture.h"
#include "support/wait_until.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
// Looks for a whole element equal to the term, so a longer word that merely contains it does not
// match.
bool hasTerm(const Value& terms, const char* term) {
    const Array a = terms.toArray();
    return std::find(a.begin(), a.end(), Value(term)) != a.end();
}

Map shopRef(const QString& id) { return Map{{QStringLiteral("id"), id}, {QStringLiteral("nom"), QStringLiteral("Shop ") + id}}; }

class EntrepotTest : public StockFixture {
protected:
    // Derives boutique_ids from the given shops so that the two stored fields agree. The active
    // flag is a Value, which leaves room for other stored types than a boolean.
    void warehouse(const QString& id, const QString& nom, const Array& boutiques, Value actif = Value(true),
                   const QString& entreprise = QStringLiteral("E1")) {
        docdb::Array ids;
        for (const Value& b : boutiques) ids.push_back(b.toMap().value(QStringLiteral("id")));
        set(QStringLiteral("entrepots/") + id,
            Map{{QStringLiteral("nom"), nom}, {QStringLiteral("entreprise"), Map{{QStringLiteral("id"), entreprise}}},
                {QStringLiteral("boutiques"), boutiques}, {QStringLiteral("boutique_ids"), ids}, {QStringLiteral("actif"), actif}});
    }
    // Keeps the order in which the warehouses were returned, so comparisons also check the
    // sorting.
    QStringList names(const QString& boutiqueId) {
        QStringList out;
        const std::vector<Entrepot> found = await(Entrepot::fetchForBoutique(owner(), boutiqueId, world.db()));
        for (const Entrepot& e : found) out << e.nom;
        return out;
    }
};
}  // namespace

TEST(EntrepotRecord, Readings) {
    // Without a stored boutique_ids list the ids come from the shops, and the entry "x", which is
    // no map, is skipped. The missing active flag reads as active.
    const Entrepot e = Entrepot::fromJson(
        QStringLiteral("w1"), Map{{QStringLiteral("nom"), "Dépôt"}, {QStringLiteral("boutiques"), Array{shopRef("S1"), "x", shopRef("S2")}}});
    EXPECT_EQ(e.boutiqueIds, (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
    EXPECT_EQ(e.boutiques.size(), 2u);
    EXPECT_TRUE(e.actif);
    EXPECT_FALSE(e.adresse);
    EXPECT_TRUE(e.availableForBoutique(QStringLiteral("S2")));
    EXPECT_FALSE(e.availableForBoutique(QStringLiteral("S3")));
    // A warehouse that lists no shops is open to every shop, hence also to S3.
    EXPECT_TRUE(Entrepot::fromJson(QStringLiteral("w"), Map{}).availableForBoutique(QStringLiteral("S3")));
    // Only the boolean false makes a warehouse inactive. The text "false", the number 0 and null
    // all read as active.
    const std::pair<Value, bool> actifs[] = {{Value(false), false}, {Value("false"), true}, {Value(0), true}, {Value(), true}};
    for (const auto& [stored, read] : actifs)
        EXPECT_EQ(Entrepot::fromJson(QStringLiteral("w"), Map{{QStringLiteral("actif"), stored}}).actif, read);
    // The empty text and the null are dropped from the id list, so they are not written back by
    // toJson. The key comparison below also fixes the order of the keys.
    const Map form = Entrepot::fromJson(QStringLiteral("w9"), Map{{QStringLiteral("boutique_ids"), Array{"S1", "", Value()}}}).toJson();
    EXPECT_EQ(form.value(QStringLiteral("boutique_ids")), Value(Array{"S1"}));
    EXPECT_EQ(form.keys(), (QStringList{"id", "nom", "adresse", "entreprise", "boutiques", "boutique_ids", "actif"}));
}

// The names are chosen so that order by id (b, A, c) differs from order by name. For S1 the
// inactive w4 is left out, and so is w5, because warehouses open to all shops are offered only
// when none lists the shop. w6 belongs to another enterprise and never shows.
TEST_F(EntrepotTest, PickerListsActiveWarehousesOfTheShopByName) {
    warehouse(QStringLiteral("w1"), QStringLiteral("b"), {shopRef("S1")});
    warehouse(QStringLiteral("w2"), QStringLiteral("A"), {shopRef("S1"), shopRef("S2")});
    warehouse(QStringLiteral("w3"), QStringLiteral("c"), {shopRef("S1")});
    warehouse(QStringLiteral("w4"), QStringLiteral("old"), {shopRef("S1")}, Value(false));
    warehouse(QStringLiteral("w5"), QStringLiteral("free"), {});
    warehouse(QStringLiteral("w6"), QStringLiteral("theirs"), {}, Value(true), QStringLiteral("E2"));
    EXPECT_EQ(names(QStringLiteral("S1")), (QStringList{"A", "b", "c"}));
    // No warehouse lists S3: those serving every shop of the enterprise.
    EXPECT_EQ(names(QStringLiteral("S3")), QStringList{"free"});
    world.faulty->resetCalls();
    // An empty shop id is answered without asking the store.
    EXPECT_TRUE(names(QString()).isEmpty());
    EXPECT_EQ(reads(), 0);
    // A failing read is no result, never an error.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("no")));
    EXPECT_TRUE(names(QStringLiteral("S1")).isEmpty());
    world.faulty->clearFailure(docdb::FaultyClient::Kind::QueryRead);

    QStringList live;
    // The bare query does not filter on the active flag, so w4 appears here although the picker
    // hides it, while the unlinked w5 is missing. The ids are sorted because their order is not
    // under test.
    const docdb::QuerySnapshot linked = await(Entrepot::forBoutique(owner(), QStringLiteral("S1"), world.db()).get());
    for (const auto& d : linked.docs()) live << d.id();
    live.sort();
    EXPECT_EQ(live, (QStringList{"w1", "w2", "w3", "w4"}));
    Utilisateur lost = owner();
    // The query needs the user's enterprise, and without one the call throws at once, before
    // anything is fetched.
    lost.entreprise.reset();
    EXPECT_THROW(Entrepot::forBoutique(lost, QStringLiteral("S1"), world.db()), dorvik::Error);
}

TEST_F(EntrepotTest, WritesDeriveTheirFieldsAndNeedTheRight) {
    // The caller supplies name, address and shops; the id list, active flag, enterprise and search
    // terms are filled in by create.
    const auto ref = Entrepot::create(owner(), world.roles(), Map{{QStringLiteral("nom"), "Dépôt Nord"}, {QStringLiteral("adresse"), Value()},
                                                   {QStringLiteral("boutiques"), Array{shopRef("S1"), shopRef("S2")}}}, world.db(), world.guard());
    // create hands back the reference straight away, so the document may not exist yet.
    pumpUntil([&] { return get(ref.path()).exists(); });
    Map stored = get(ref.path()).data();
    EXPECT_EQ(stored.value(QStringLiteral("boutique_ids")), Value(Array{"S1", "S2"}));
    EXPECT_EQ(stored.value(QStringLiteral("actif")), Value(true));
    EXPECT_EQ(stored.value(QStringLiteral("entreprise")), Value(Map{{QStringLiteral("id"), "E1"}}));
    EXPECT_TRUE(hasTerm(stored.value(QStringLiteral("search_terme")), "nord"));

    Entrepot e = Entrepot::fromJson(ref.id(), stored);
    // Changes the address alone. The search terms must still hold "nord", taken from the name the
    // record already had.
    e.update(owner(), world.roles(), Map{{QStringLiteral("adresse"), "Route du Niger"}}, world.db(), world.guard());
    pumpUntil([&] { return field(ref.path(), QStringLiteral("adresse")) == Value("Route du Niger"); });
    EXPECT_TRUE(hasTerm(field(ref.path(), QStringLiteral("search_terme")), "nord"));
    // Changing the name and the shops must rebuild what derives from them: "nord" leaves the
    // search terms and the id list becomes S3.
    e.update(owner(), world.roles(), Map{{QStringLiteral("nom"), "Sud"}, {QStringLiteral("boutiques"), Array{shopRef("S3")}}}, world.db(), world.guard());
    pumpUntil([&] { return field(ref.path(), QStringLiteral("nom")) == Value("Sud"); });
    stored = get(ref.path()).data();
    EXPECT_FALSE(hasTerm(stored.value(QStringLiteral("search_terme")), "nord"));
    EXPECT_EQ(stored.value(QStringLiteral("boutique_ids")), Value(Array{"S3"}));

    const QString denied = AppTranslations::tr(StockErrors::accessDenied);
    const qint64 before = count(QStringLiteral("entrepots"));
    // create throws directly instead of reporting through an awaited result, so refusal() cannot
    // be used and the message is read in the catch block. ADD_FAILURE is reached only if nothing
    // was thrown.
    try {
        Entrepot::create(cashier(), world.roles(), Map{{QStringLiteral("nom"), "X"}}, world.db(), world.guard());
        ADD_FAILURE() << "a cashier created a warehouse";
    } catch (const StockError& err) {
        EXPECT_EQ(QString::fromUtf8(err.what()), denied);
    }
    EXPECT_THROW(e.update(cashier(), world.roles(), Map{{QStringLiteral("nom"), "Y"}}, world.db(), world.guard()), StockError);
    // Unlike create and update, remove gives a result that can be awaited, and its refusal comes
    // through there.
    EXPECT_EQ(refusal(e.remove(cashier(), world.roles(), world.db(), world.guard())), denied);
    settleFor(100);  // a wrongly started write would land here
    EXPECT_EQ(count(QStringLiteral("entrepots")), before);
    EXPECT_EQ(field(ref.path(), QStringLiteral("nom")), Value("Sud"));
}

TEST_F(EntrepotTest, DeletingRefusesAWarehouseThatStillHoldsStock) {
    warehouse(QStringLiteral("w1"), QStringLiteral("Dépôt"), {shopRef("B1")});
    // An empty row does not block removal; the 2 pieces in the next row do. They belong to shop
    // B2, which the warehouse does not list, so the check must cover the rows of every shop.
    row(QStringLiteral("P1"), QStringLiteral("w1"), 0);
    row(QStringLiteral("P2"), QStringLiteral("w1"), 2, QStringLiteral("B2"));
    const Entrepot e = Entrepot::fromJson(QStringLiteral("w1"), get(QStringLiteral("entrepots/w1")).data());
    EXPECT_EQ(refusal(e.remove(owner(), world.roles(), world.db(), world.guard())),
              QStringLiteral("Cet entrepôt contient encore du stock. Transférez-le avant de le désactiver."));
    EXPECT_EQ(field(QStringLiteral("entrepots/w1"), QStringLiteral("actif")), Value(true));
    // With the last pieces gone, the same call on the same record goes through.
    row(QStringLiteral("P2"), QStringLiteral("w1"), 0, QStringLiteral("B2"));
    EXPECT_EQ(refusal(e.remove(owner(), world.roles(), world.db(), world.guard())), QString());
    // The result of remove can arrive before the inactive flag is stored.
    pumpUntil([&] { return field(QStringLiteral("entrepots/w1"), QStringLiteral("actif")) == Value(false); });
    EXPECT_EQ(field(QStringLiteral("entrepots/w1"), QStringLiteral("actif")), Value(false));
    EXPECT_TRUE(names(QStringLiteral("B1")).isEmpty());
}
