/*
 * Exercises the customers of a shop, written and listed through CustomerDirectory and the static
 * functions of Customer, on a local database. A test builds its own DirectoryWorld, writes through
 * the code under test or straight to a document, then reads the stored fields or the shop's
 * listing. Writes that are not awaited need settlePosted() before the store is read back. The
 * tests of rights pass their writes to outcomeOf, which turns an exception and a before-and-after
 * listing into one word.
 */
#include "app_indexes/application_indexes.h"
#include "catalogue/catalogue_rights.h"
#include "catalogue/catalogue_world.h"
#include "docdb/local_client.h"
#include "foundation/record_fields.h"
#include "customers/customer_directory.h"
#include "orders/customer.h"
#include "roles/default_role_permissions.h"
#include "session/boutique.h"
#include "support/faulty_client.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

// Shops made with different ids still share the name, so only the id can keep their customers
// apart in a listing.
Boutique shop(const QString& id = "b1") {
    Boutique b;
    b.id = id;
    b.nom = "Chez Vuz";
    return b;
}

// Sorted here so that expectations do not depend on the query's order. The sort goes by character
// code, which puts "Émile" after "Mariama". Documents that fromSnapshot skips are missing from the
// result, so its length can be less than snap.size().
QStringList names(const docdb::QuerySnapshot& snap) {
    QStringList out;
    for (const Customer& c : Customer::fromSnapshot(snap)) out << c.nom;
    out.sort();
    return out;
}

// Matches a whole element of the list, not a part of one: "camara" is held only if that very term
// is stored.
bool holds(const Value& list, const char* term) {
    const Array a = list.toArray();
    return std::find(a.begin(), a.end(), Value(term)) != a.end();
}

// A device with the application's indexes, so every query is checked against them, and an
// administrator signed in.
struct DirectoryWorld {
    // Signing in with no role gives an administrator. With signedIn false the session has no user
    // at all, which is how the refusal of anonymous writes is tested.
    explicit DirectoryWorld(TestWorld::Options o = {}, bool signedIn = true) : world(o) {
        useSession(world);
        declareApplicationIndexes(*world.local);
        if (signedIn) signInCatalogueUser(std::nullopt);
    }
    // Reads the local client directly rather than through world.db(), the handle that the code
    // under test is given.
    Map stored(const QString& id) { return await(world.local->getDocument("clients/" + id, docdb::Source::Default)).data(); }
    bool exists(const QString& id) { return await(world.local->getDocument("clients/" + id, docdb::Source::Default)).exists(); }
    // The directory over the test world's database.
    CustomerDirectory directory() { return CustomerDirectory(world.session(), world.db(), world.guard()); }
    QString outcomeOf(const std::function<void()>& write);
    TestWorld world;
};

// Runs write: "refused" when the session user's right refused it and the shop's customers are
// as they were, "written" when it went through and changed them.
QString DirectoryWorld::outcomeOf(const std::function<void()>& write) {
    // One text per listed customer, such as "c1=Awa/" before a recipient is set and
    // "c1=Awa/Moussa" after. Only the id, the name and the recipient's name are compared, so a
    // write that changes nothing but the phone would count as "unchanged".
    const auto shown = [&] {
        QStringList out;
        const docdb::QuerySnapshot snap = await(directory().paginate(shop()).get());
        for (const docdb::DocumentSnapshot& d : snap.docs())
            out << d.id() + "=" + d.data().value("nom").toString() + "/" + d.data().value("nom_destinataire").toString();
        return out;
    };
    const QStringList before = shown();
    try {
        write();
    } catch (...) {
        // Work posted before the exception must land first, or a partial write would escape the
        // comparison below.
        settlePosted();
        // Both conditions are needed for "refused": another kind of error, or a refusal that still
        // altered the listing, gives "failed".
        return CatalogueRights::isRefusal(std::current_exception()) && shown() == before ? "refused" : "failed";
    }
    settlePosted();
    // "unchanged" means that the write returned normally without a visible effect; the tests
    // expect "written" or "refused", so it fails them.
    return shown() == before ? "unchanged" : "written";
}

TEST(CustomerDirectory, CreateAndUpdateKeepTheSearchTermsToTheName) {
    DirectoryWorld w;
    const QString id = w.directory().create(shop(), Map{{"nom", "Émile Camara"}, {"telephone", "620"}, {"adresse", ""}}).id();
    settlePosted();
    Map m = w.stored(id);
    EXPECT_EQ(m.value("boutique").toMap().value("id").toString(), "b1");
    // The id is kept in the document's path alone, and a new customer has no voucher field, which
    // the reader takes as 0.
    EXPECT_FALSE(m.contains("id"));
    EXPECT_FALSE(m.contains("carte_reduction"));
    EXPECT_TRUE(holds(m.value("search_terme"), "camara"));
    const Customer emile = Customer::fromDocument(id, m);

    // An update that leaves the name out must leave the stored search terms exactly as they were.
    await(Customer::update(w.world.session(), w.world.db(), w.world.guard(), emile, Map{{"telephone", "621"}}));
    settlePosted();
    EXPECT_EQ(w.stored(id).value("search_terme"), m.value("search_terme"));
    EXPECT_EQ(w.stored(id).value("telephone").toString(), "621");

    // A new name replaces the terms instead of adding to them: the old "camara" goes, and "awa b"
    // shows that a prefix may run across two words.
    await(Customer::update(w.world.session(), w.world.db(), w.world.guard(), emile, Map{{"nom", "Awa Bah"}}));
    settlePosted();
    m = w.stored(id);
    EXPECT_TRUE(holds(m.value("search_terme"), "awa b"));
    EXPECT_FALSE(holds(m.value("search_terme"), "camara"));
    EXPECT_EQ(m.value("boutique").toMap().value("id").toString(), "b1");
}

TEST(CustomerDirectory, ASearchIsFoldedLikeTheStoredPrefixesAndAnEmptyOneIsNone) {
    DirectoryWorld w;
    w.directory().create(shop(), Map{{"nom", "Émile Camara"}});
    w.directory().create(shop(), Map{{"nom", "Mariama Diallo"}});
    w.directory().create(shop("b2"), Map{{"nom", "Emilie Autre"}});
    settlePosted();

    // A null search text must build the same query as no search at all, with the shop's filter as
    // its only one. The sizes are asserted first because filters[0] is read afterwards.
    const docdb::QuerySpec none = w.directory().paginate(shop()).spec();
    const docdb::QuerySpec empty = w.directory().paginate(shop(), QString()).spec();
    ASSERT_EQ(empty.filters.size(), none.filters.size());
    ASSERT_EQ(none.filters.size(), 1u);
    EXPECT_EQ(empty.filters[0].field, none.filters[0].field);
    EXPECT_EQ(empty.filters[0].value, none.filters[0].value);
    EXPECT_EQ(names(await(w.directory().paginate(shop()).get())), (QStringList{"Mariama Diallo", "Émile Camara"}));

    struct Case {
        QString typed;
        QStringList found;
    };
    // The first three spellings fold to the same "emi", and "cam" finds the second word of a name.
    // "Emilie Autre" of shop b2 would match "emi" too, so these rows also show that a search stays
    // within its shop.
    const std::vector<Case> cases = {
        {"emi", {"Émile Camara"}}, {"émi", {"Émile Camara"}}, {"ÉMI", {"Émile Camara"}},
        {"cam", {"Émile Camara"}}, {"diallo", {"Mariama Diallo"}},
        {" emi", {}},  // not trimmed: a typed blank is searched for
        {"620", {}},   // the phone is not among the terms
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(await(w.directory().paginate(shop(), c.typed).get())), c.found) << c.typed.toStdString();
}

TEST(CustomerDirectory, OfflineCreateAnswersAtOnceAndTheCacheHoldsTheCustomer) {
    TestWorld::Options o;
    o.faulty = true;
    DirectoryWorld w(o);
    // Cut off before the creation, so nothing that follows can rest on an answer from the server.
    w.world.faulty->setReachable(false);
    const QString id = Customer::offlineCreate(w.world.session(), w.world.db(), w.world.guard(), shop(), Map{{"nom", "Fanta"}, {"telephone", "+224620"}});
    EXPECT_FALSE(id.isEmpty());
    // A random UUID can be made on the device, so the id is known without a connection.
    EXPECT_EQ(QUuid::fromString(id).version(), QUuid::Random);
    const docdb::QuerySnapshot fromCache = await(w.directory().paginate(shop()).get());
    EXPECT_EQ(names(fromCache), QStringList{"Fanta"});
    EXPECT_EQ(fromCache.docs().front().id(), id);
    // The commit is still waiting, so the listing above showed the customer before any
    // acknowledgement.
    EXPECT_EQ(w.world.faulty->pendingCommits(), 1);
}

TEST(CustomerDirectory, VouchersMoveByIncrementsAndMayGoBelowZero) {
    DirectoryWorld w;
    await(Customer::doc(w.world.db(), "c1").set(Map{{"nom", "Awa"}, {"carte_reduction", 200}, {"boutique", Map{{"id", "b1"}}}}));
    Customer awa = Customer::fromDocument("c1", w.stored("c1"));
    // 200 moved by -500 leaves -300: neither the write nor the reader stops at zero.
    Customer::ajouterBonAchat(w.world.db(), w.world.guard(), awa, -500);
    settlePosted();
    EXPECT_EQ(w.stored("c1").value("carte_reduction"), Value(qint64(-300)));
    EXPECT_EQ(Customer::fromDocument("c1", w.stored("c1")).carteReduction, -300);
}

TEST(CustomerDirectory, EachOperationChecksItsRightBeforeWriting) {
    DirectoryWorld w;
    await(Customer::doc(w.world.db(), "c1").set(Map{{"nom", "Awa"}, {"boutique", Map{{"id", "b1"}}}}));
    const Customer awa = Customer::fromDocument("c1", w.stored("c1"));
    const Map recipient{{"nom_destinataire", "Moussa"}, {"telephone_destinataire", "611"}, {"adresse", "Kaloum"}};
    const QString manager = "Manager", seller = RoleNames::commerciale, viewer = "Collaborateur";
    struct Case {
        const char* what;
        std::optional<QString> role;  // none: an administrator
        // The closures hold the world and awa by reference; awa stays the record read at the
        // start, even after a row has renamed the stored customer.
        std::function<void()> write;
        bool allowed;
    };
    const auto create = [&] { w.directory().create(shop(), Map{{"nom", "Neuf"}}); };
    // Adds the same customer as create, but by the till's path, which a seller may use although
    // the directory's own creation is refused to that role.
    const auto registerAtTill = [&] { Customer::offlineCreate(w.world.session(), w.world.db(), w.world.guard(), shop(), Map{{"nom", "Neuf"}}); };
    const auto rename = [&] { await(Customer::update(w.world.session(), w.world.db(), w.world.guard(), awa, Map{{"nom", "Awa Bah"}})); };
    const auto editRecipient = [&] { await(Customer::update(w.world.session(), w.world.db(), w.world.guard(), awa, recipient)); };
    // The name brings the whole edit under the stricter right: a seller may change the recipient
    // alone, but with a name in the map not even the recipient is written.
    const auto recipientAndName = [&] {
        Map m = recipient;
        m.insert("nom", "Awa Bah");
        await(Customer::update(w.world.session(), w.world.db(), w.world.guard(), awa, m));
    };
    const auto remove = [&] { w.directory().remove(awa); };
    const std::vector<Case> cases = {
        {"create, manager", manager, create, true},
        {"create, seller", seller, create, false},
        {"register at the till, seller", seller, registerAtTill, true},
        {"register at the till, viewer", viewer, registerAtTill, false},
        {"rename, manager", manager, rename, true},
        {"rename, seller", seller, rename, false},
        {"recipient, seller", seller, editRecipient, true},
        {"recipient and name, seller", seller, recipientAndName, false},
        {"recipient, viewer", viewer, editRecipient, false},
        {"remove, manager", manager, remove, false},
        {"remove, administrator", std::nullopt, remove, true},
    };
    // The rows share one world, so their order matters. The manager's rename leaves "Awa Bah"
    // behind; a later allowed row writing that same name would come out as "unchanged" and fail.
    for (const Case& c : cases) {
        signInCatalogueUser(c.role);
        EXPECT_EQ(w.outcomeOf(c.write), c.allowed ? "written" : "refused") << c.what;
        // Puts c1 back when a row has removed it, so that rows added after it still have a
        // customer to act on.
        if (!w.exists("c1")) await(Customer::doc(w.world.db(), "c1").set(Map{{"nom", "Awa"}, {"boutique", Map{{"id", "b1"}}}}));
    }
}

TEST(CustomerDirectory, WithoutASessionUserNothingIsWritten) {
    // A missing user must raise the same kind of refusal as a missing right, since outcomeOf
    // reports any other error as "failed".
    DirectoryWorld w({}, false);
    EXPECT_EQ(w.outcomeOf([&] { Customer::offlineCreate(w.world.session(), w.world.db(), w.world.guard(), shop(), Map{{"nom", "Neuf"}}); }), "refused");
    EXPECT_EQ(w.outcomeOf([&] { w.directory().create(shop(), Map{{"nom", "Neuf"}}); }), "refused");
}

TEST(CustomerDirectory, BadFieldsFailBeforeAnythingIsWritten) {
    DirectoryWorld w;
    await(Customer::doc(w.world.db(), "c1").set(Map{{"nom", "Awa"}, {"carte_reduction", 100}, {"boutique", Map{{"id", "b1"}}}}));
    const Customer awa = Customer::fromDocument("c1", w.stored("c1"));
    // A creation without a name is refused, as is one whose name is not text.
    EXPECT_THROW(w.directory().create(shop(), Map{{"telephone", "620"}}), records::RecordError);
    EXPECT_THROW(Customer::offlineCreate(w.world.session(), w.world.db(), w.world.guard(), shop(), Map{{"nom", 12}}), records::RecordError);
    // A balance is moved by increments only, never written as a value.
    EXPECT_THROW(Customer::offlineCreate(w.world.session(), w.world.db(), w.world.guard(), shop(), Map{{"nom", "Neuf"}, {"solde_compte", 5000}}), records::RecordError);
    // The await is inside the macro, so the error is caught whether it comes from the call or from
    // its awaited result.
    EXPECT_THROW(await(Customer::update(w.world.session(), w.world.db(), w.world.guard(), awa, Map{{"carte_reduction", 0}})), records::RecordError);
    EXPECT_THROW(await(Customer::update(w.world.session(), w.world.db(), w.world.guard(), awa, Map{{"nom", Value()}})), records::RecordError);
    settlePosted();
    // Counted after posted work has settled: c1 is still alone, so none of the refused creations
    // left a document.
    EXPECT_EQ(await(w.directory().paginate(shop()).get()).size(), 1u);
    EXPECT_EQ(w.stored("c1").value("carte_reduction"), Value(100));
    EXPECT_EQ(w.stored("c1").value("nom").toString(), "Awa");
}

TEST(CustomerDirectory, AShopListSkipsAMalformedDocumentAndListsTheOthers) {
    DirectoryWorld w;
    await(Customer::doc(w.world.db(), "c1").set(Map{{"nom", "Awa"}, {"boutique", Map{{"id", "b1"}}}}));
    await(Customer::doc(w.world.db(), "c2").set(Map{{"nom", 12}, {"boutique", Map{{"id", "b1"}}}}));  // edited by hand
    await(Customer::doc(w.world.db(), "c3").set(Map{{"nom", "Binta"}, {"carte_reduction", 1.5}, {"boutique", Map{{"id", "b1"}}}}));
    await(Customer::doc(w.world.db(), "c4").set(Map{{"nom", "Fanta"}, {"boutique", Map{{"id", "b1"}}}}));
    const docdb::QuerySnapshot snap = await(w.directory().paginate(shop()).get());
    // The query itself returns all four documents; it is the conversion to customers that drops c2
    // for its numeric name and c3 for its fractional voucher.
    EXPECT_EQ(snap.size(), 4u);
    EXPECT_EQ(names(snap), (QStringList{"Awa", "Fanta"}));
    // The reader itself keeps refusing them.
    EXPECT_THROW(Customer::fromDocument("c2", w.stored("c2")), records::RecordError);
}

}  // namespace
