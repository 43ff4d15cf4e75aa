/*
 * Checks that cash movement types can be added, renamed, deleted and defaulted, first through the
 * service and then through the state of their page. Tests compare what a call returns with what
 * the database then holds, so a call that merely succeeds is not enough. Refusals are compared by
 * translation key. Rights come from the user last given to grant(), and write failures from
 * world.faulty, which stays armed until it is cleared or its count runs out.
 */
#include "expenses_fixture.h"

#include "expenses/type_mouvement_cash_service.h"
#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "foundation/write_guard_service.h"
#include "expenses/type_mouvement_cash_page_state.h"
#include "support/wait_until.h"

#include <QCoreApplication>

using docdb::FaultyClient;
using docdb::Map;
using docdb::Value;

namespace {

bool holds(const docdb::Array& terms, const char* term) {
    return std::find(terms.begin(), terms.end(), Value(term)) != terms.end();
}

class TypeMouvementCashTest : public ExpensesTest {
protected:
    // Built afresh for each call from till(), so a user signed in by grant() between two calls is
    // the one whose rights count.
    TypeMouvementCashService service() { return TypeMouvementCashService(till()); }
    int types() { return int(await(world.db().collection("type_mouvement_cash").get()).size()); }
    static QString failureKey(const std::function<void()>& f) {
        try {
            f();
        } catch (const dorvik::Error& e) {
            return e.translationKey();
        }
        return QStringLiteral("<none>");
    }
    // std::source_location::current() as a default argument is evaluated where spin() is called,
    // so settlePosted() receives the test's line and not this one.
    static void spin(std::source_location at = std::source_location::current()) { settlePosted(at); }
};

}  // namespace

TEST_F(TypeMouvementCashTest, TypesAreAddedRenamedAndDeletedWithTheirRights) {
    const TypeMouvementCash loyer = await(service().add(shop, "Loyer"));
    Map stored = doc("type_mouvement_cash/" + loyer.id);
    EXPECT_EQ(stored.value("nom"), Value("Loyer"));
    EXPECT_EQ(stored.value("boutique").toMap().value("id"), Value("B1"));
    EXPECT_FALSE(stored.value("boutique").toMap().contains("token")) << "the shop's copy keeps its secrets out";
    EXPECT_TRUE(holds(stored.value("search_terme").toArray(), "loy"));

    // An expense keeps the name it was recorded under.
    const QString session = openToday();
    ASSERT_FALSE(session.isEmpty());
    Map e = entry(1000, "Caisse", true);
    // The expense embeds a copy of the type as it was at that moment. The rename below changes the
    // type's own document only, so d1 still reads "Loyer", and d1 stays readable after the type is
    // deleted.
    e.insert("type_mouvement_cash", loyer.toJson());
    await(world.db().doc("depenses/d1").set(e));
    await(service().rename(loyer, "Loyer mensuel"));
    stored = doc("type_mouvement_cash/" + loyer.id);
    EXPECT_EQ(stored.value("nom"), Value("Loyer mensuel"));
    EXPECT_TRUE(holds(stored.value("search_terme").toArray(), "mensuel"));
    EXPECT_EQ(Depense::fromJson("d1", doc("depenses/d1")).typeMouvementCash->nom, "Loyer");
    await(service().remove(loyer));
    EXPECT_FALSE(exists("type_mouvement_cash/" + loyer.id));
    EXPECT_TRUE(Depense::tryFromJson("d1", doc("depenses/d1")));

    const TypeMouvementCash transport = await(service().add(shop, "Transport"));
    // Asked while the user may still add, so the refusal can only come from the name: spaces alone
    // count as empty.
    EXPECT_EQ(failureKey([&] { await(service().add(shop, "  ")); }), "field_required");
    grant({"ajouterModifierTypeMouvementCash"}, "U2", "Kadi");
    EXPECT_TRUE(service().canAddOrRename());
    EXPECT_FALSE(service().canDelete());
    EXPECT_EQ(failureKey([&] { await(service().remove(transport)); }), "access_denied");
    // The two rights do not imply each other: this user holds the one to delete, and both add and
    // rename are refused.
    grant({"supprimerTypeMouvementCash"}, "U3", "Fanta");
    EXPECT_EQ(failureKey([&] { await(service().add(shop, "Eau")); }), "access_denied");
    EXPECT_EQ(failureKey([&] { await(service().rename(transport, "Taxi")); }), "access_denied");
    // Loyer was added and removed, Transport added, and the refused calls wrote nothing: one
    // document is left, under its old name.
    EXPECT_EQ(types(), 1);
    EXPECT_EQ(doc("type_mouvement_cash/" + transport.id).value("nom"), Value("Transport"));
}

TEST_F(TypeMouvementCashTest, TheDefaultTypeIsCreatedOnceAndReused) {
    grant({}, "U2", "Kadi");  // any cashier may need it
    const TypeMouvementCash first = await(service().defaultType(shop));
    // The id is built from the shop's id, "B1" giving "B1_autre", so a second call comes back to
    // the same document and the count stays at 1.
    EXPECT_EQ(first.id, "B1_autre");
    EXPECT_EQ(first.nom, "Autre");
    EXPECT_EQ(first.boutique.value("id"), Value("B1"));
    EXPECT_EQ(doc("type_mouvement_cash/B1_autre").value("search_terme").toArray().front(), Value("a"));
    EXPECT_EQ(await(service().defaultType(shop)).id, "B1_autre");
    EXPECT_EQ(types(), 1);

    // A shop with its own "Autre" (typed on the screen) gets it; one that cannot be read is skipped.
    const Boutique other = makeShop("B2");
    await(world.db().doc("type_mouvement_cash/broken").set(Map{{"nom", "Autre"}, {"boutique", "B2"}}));
    await(world.db().doc("type_mouvement_cash/typed").set(TypeMouvementCash::documentOf("Autre", Map{{"id", "B2"}})));
    EXPECT_EQ(await(service().defaultType(other)).id, "typed");
}

TEST_F(TypeMouvementCashTest, TwoOfflineTillsMakeOneDefaultType) {
    world.guard().reportServerAway();
    std::vector<TypeMouvementCash> got;
    for (int i = 0; i < 2; ++i) {
        // Each till's cache holds only what it wrote itself: neither sees the other's type.
        auto client = std::make_shared<FaultyClient>(world.local, world.clock);
        client->setCacheRule(FaultyClient::CacheRule::ReadWhileReachable);
        client->setReachable(false);
        // Both clients write to world.local. As the id depends on the shop alone, the second write
        // lands on the first one's document, where random ids would leave two types.
        got.push_back(await(TypeMouvementCashService(secondTill(client, awa, world.clock, world.guard())).defaultType(shop)));
    }
    EXPECT_EQ(got[0].id, "B1_autre");
    EXPECT_EQ(got[1].id, "B1_autre");
    EXPECT_EQ(types(), 1);
}

TEST_F(TypeMouvementCashTest, WhenTheDefaultTypeCannotBeHadTheSaveIsRefused) {
    world.faulty->failWith(FaultyClient::Kind::Commit, docdb::Error(docdb::Code::PermissionDenied, "refused"));
    EXPECT_EQ(failureKey([&] { await(service().defaultType(shop)); }), "expense_default_type_failed");
    EXPECT_EQ(failureKey([&] { await(service().defaultType(makeShop(""))); }), "expense_default_type_failed");
    world.faulty->clearFailure(FaultyClient::Kind::Commit);
    EXPECT_EQ(types(), 0);
}

// The screen's state: the grid leaves out what cannot be read; an add keeps the sheet open and
// empty, a rename closes it; a refusal keeps the sheet with the error toast.
TEST_F(TypeMouvementCashTest, TheScreensStateAddsRenamesAndReportsFailures) {
    // nom is a number, so the document cannot be read, though its boutique ties it to B1. The grid
    // below therefore holds 2 rows and not 3.
    await(world.db().doc("type_mouvement_cash/broken").set(Map{{"nom", 7}, {"boutique", Map{{"id", "B1"}}}}));
    TypeMouvementCashPageState state(till(), shop);
    QList<std::tuple<bool, QString, QString>> toasts;
    QObject::connect(&state, &TypeMouvementCashPageState::toast, &state,
                     [&](bool ok, const QString& m, const QString& t) { toasts.append({ok, m, t}); });
    EXPECT_EQ(state.title(), "BOUTIQUE B1");
    state.openAdd();
    EXPECT_FALSE(await(state.save())) << "a blank name";
    // openAdd() is not repeated: the cleared, still open sheet takes the second name at once.
    for (const QString& nom : {"Loyer", "Transport"}) {
        state.setName(nom);
        EXPECT_TRUE(await(state.save()));
        EXPECT_TRUE(state.sheetOpen());
        EXPECT_EQ(state.name(), "");
    }
    spin();
    ASSERT_EQ(state.types()->rowCount(), 2);
    EXPECT_EQ(std::get<1>(toasts.last()), AppTranslations::tr("cash_movement_type_added_success"));
    EXPECT_EQ(std::get<2>(toasts.last()), AppTranslations::tr("operation_success"));

    const TypeMouvementCash first = *state.typeAt(0), second = *state.typeAt(1);
    const TypeMouvementCash loyer = first.nom == "Loyer" ? first : second;
    state.openRename(loyer);
    EXPECT_EQ(state.sheetTitleKey(), "edit_type");
    EXPECT_EQ(state.name(), "Loyer");
    // Armed for a single commit. The first save fails and leaves the sheet and the typed name in
    // place; the same save, repeated without clearing anything, goes through.
    world.faulty->failWith(FaultyClient::Kind::Commit, docdb::Error(docdb::Code::PermissionDenied, "refused"), false, 1);
    state.setName("Loyer mensuel");
    EXPECT_FALSE(await(state.save()));
    EXPECT_TRUE(state.sheetOpen());
    EXPECT_FALSE(std::get<0>(toasts.last()));
    EXPECT_EQ(std::get<2>(toasts.last()), AppTranslations::tr("error"));
    EXPECT_TRUE(await(state.save()));
    EXPECT_FALSE(state.sheetOpen());
    EXPECT_EQ(std::get<1>(toasts.last()), AppTranslations::tr("cash_movement_type_updated_success"));
    EXPECT_EQ(doc("type_mouvement_cash/" + loyer.id).value("nom"), Value("Loyer mensuel"));

    EXPECT_TRUE(await(state.remove(loyer)));
    spin();
    EXPECT_EQ(state.types()->rowCount(), 1);
}
