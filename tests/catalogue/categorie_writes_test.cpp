/*
 * Exercises the writes of a category and their effect on the products, which each hold an embedded
 * copy of it. Tests store category c1 and products that embed it, run an update, a picture upload
 * or a deletion, then read the documents back. Part of the work continues from the event loop, so
 * stored results are checked after a wait or a spin. Roles are switched on the same world to see
 * which writes are refused, and a faulty client adds delays or failures.
 */
#include "catalogue/catalogue_rights.h"
#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "catalogue_world.h"
#include "support/faulty_client.h"
#include "support/wait_until.h"

#include <QFile>

#include <gtest/gtest.h>

namespace CatK = CategorieKeys;
namespace P = ProduitKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
const Map kShop{{"id", "b1"}, {"nom", "Boutique"}};

struct CategoryWorld : CatalogueWorld {
    using CatalogueWorld::CatalogueWorld;
    // Stores c1 and reads it back, so the object matches the document. An empty image is stored by
    // default, which the embedded copy then leaves out.
    Categorie category(const QString& nom = QStringLiteral("Boissons"), const QString& image = {}) {
        put("categories/c1", Map{{CatK::nom, nom}, {CatK::description, "Frais"}, {CatK::image, image}, {CatK::boutique, kShop}});
        return Categorie::fromJson("c1", data("categories/c1"));
    }
    // The category is embedded as it is at this moment; later changes reach the product only by
    // propagation.
    void product(const QString& id, const Categorie& c, bool published = false) {
        put(QStringLiteral("produits/") + id, Map{{P::nom, id}, {P::categorie, c.toJson()}, {P::publieEnLigne, published}});
    }
    Map embedded(const QString& id) { return data(QStringLiteral("produits/") + id).value(P::categorie).toMap(); }
};

// Database and category are taken by value and so live in the coroutine; the guard and the flag
// must outlive it. The flag is set only if the propagation ends without an exception.
QCoro::Task<void> propagateAndMark(WriteGuardService& guard, docdb::Database db, Categorie c, bool* done) {
    co_await c.propagateToProducts(guard, db);
    *done = true;
}

// True only for a refusal by rights. A task that succeeds, or fails for some other reason, gives
// false.
bool refused(QCoro::Task<void> task) {
    try {
        await(std::move(task));
    } catch (...) {
        return CatalogueRights::isRefusal(std::current_exception());
    }
    return false;
}
}  // namespace

TEST(CategorieWrites, RenamePropagatesKeepingIdAndShop) {
    CategoryWorld w;
    const Categorie c = w.category();
    w.product("p1", c);
    w.product("p2", c, true);
    w.put("produits/elsewhere", Map{{P::nom, "x"}, {P::categorie, Map{{"id", "c2"}, {"nom", "Autre"}}}});
    await(c.update(w.session, w.guard(), w.db(), Map{{CatK::nom, "Boissons fraîches"}}));
    // The update can return before the products are rewritten, so the test waits for both, the
    // published one included.
    ASSERT_TRUE(waitUntil([&] {
        return w.embedded("p1").value(CatK::nom) == Value("Boissons fraîches") && w.embedded("p2").value(CatK::nom) == Value("Boissons fraîches");
    }, "the new name on the products"));
    const Array terms = w.data("categories/c1").value(CatK::searchTerme).toArray();
    // The search terms follow the new name, in lower case and without accents.
    EXPECT_NE(std::find(terms.begin(), terms.end(), Value("boissons fraiches")), terms.end());
    for (const QString id : {"p1", "p2"}) {
        const Map e = w.embedded(id);
        EXPECT_EQ(e.value(CatK::nom), Value("Boissons fraîches"));
        EXPECT_EQ(e.value(CatK::id), Value("c1"));
        EXPECT_EQ(e.value(CatK::boutique), Value(kShop));
        EXPECT_FALSE(e.contains(CatK::image));  // an empty picture is not embedded
    }
    // A product of another category, c2, must keep its own copy.
    EXPECT_EQ(w.embedded("elsewhere").value(CatK::nom), Value("Autre"));
}

TEST(CategorieWrites, ANewerPropagationStopsTheOlderOne) {
    CategoryWorld w{TestWorld::Options{.faulty = true}};
    const Categorie c = w.category();
    w.product("p1", c);
    w.product("p2", c);
    // Slow reads keep the first propagation unfinished when the second starts.
    w.world.faulty->setLatency(docdb::FaultyClient::Kind::DocumentRead, 100);
    // The counters restart here, so the writes that set up the world aren't counted.
    w.world.faulty->resetCalls();
    bool firstDone = false, secondDone = false;
    // A QCoro task starts running when it is called, so both propagations are under way before the
    // wait begins.
    auto first = propagateAndMark(w.guard(), w.db(), c, &firstDone);
    auto second = propagateAndMark(w.guard(), w.db(), c, &secondDone);
    ASSERT_TRUE(waitUntil(w.world.clock, 100, [&] { return firstDone && secondDone; }, "both propagations"));
    // With two products, two complete propagations would have made four commits.
    EXPECT_EQ(w.world.faulty->calls(docdb::FaultyClient::Kind::Commit), 2);  // the newer one's two writes only
}

TEST(CategorieWrites, PictureUploadedAndPropagated) {
    CategoryWorld w;
    const Categorie c = w.category();
    w.product("p1", c);
    // Without a picture path there is no upload and no address comes back.
    EXPECT_FALSE(await(Categorie::updateImage(w.session, w.guard(), w.db(), w.storage.get(), "c1", std::nullopt)));
    QFile picture(w.world.folder() + "/cat.jpg");
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("jpeg");
    // Closed so that the bytes are on disk before the upload reads the file.
    picture.close();
    const auto url = await(Categorie::updateImage(w.session, w.guard(), w.db(), w.storage.get(), "c1", picture.fileName()));
    ASSERT_TRUE(url);
    w.spin();
    EXPECT_EQ(w.data("categories/c1").value(CatK::image), Value(*url));
    EXPECT_EQ(w.embedded("p1").value(CatK::image), Value(*url));
    // A storage failure gives none and changes nothing.
    EXPECT_FALSE(await(Categorie::updateImage(w.session, w.guard(), w.db(), w.storage.get(), "c1", w.world.folder() + "/missing.jpg")));
    EXPECT_EQ(w.data("categories/c1").value(CatK::image), Value(*url));
}

TEST(CategorieWrites, RightsAreCheckedBeforeWriting) {
    CategoryWorld w;
    const Categorie c = w.category();
    w.product("p1", c);
    w.signInAs(QStringLiteral("Collaborateur"));
    EXPECT_TRUE(refused(c.update(w.session, w.guard(), w.db(), Map{{CatK::nom, "Jus"}})));
    // Nothing is awaited here: the refusal is thrown by the call itself, before a reference is
    // returned.
    EXPECT_THROW(Categorie::create(w.session, w.guard(), w.db(), Map{{CatK::nom, "Jus"}, {CatK::boutique, kShop}}), dorvik::Error);
    w.signInAs(QStringLiteral("Manager"));  // may change categories, not delete them
    EXPECT_THROW(await(c.remove(w.session, w.guard(), w.db())), dorvik::Error);
    // Any write still queued would land now, before the checks that nothing has changed.
    w.spin();
    EXPECT_EQ(w.data("categories/c1").value(CatK::nom), Value("Boissons"));
    EXPECT_TRUE(w.exists("produits/p1"));
    EXPECT_EQ(await(w.db().collection(CatK::collection).get()).size(), 1);
    // The id is known at once, while the document is looked for only after the event loop has run.
    const QString id = Categorie::create(w.session, w.guard(), w.db(), Map{{CatK::nom, "Jus"}, {CatK::boutique, kShop}}).id();
    w.spin();
    EXPECT_TRUE(w.exists(QStringLiteral("categories/") + id));
}

TEST(CategorieWrites, NameLookUpInTheShop) {
    CategoryWorld w;
    w.category();
    w.put("categories/c2", Map{{CatK::nom, "Boissons"}, {CatK::boutique, Map{{"id", "b2"}}}});
    // Spaces around the name and letter case are ignored, and the c2 of shop b2 with the same name
    // isn't returned.
    const auto found = await(Categorie::findByNameInBoutique(w.db(), "b1", "  bOISSONS "));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, QStringLiteral("c1"));
    // The last argument leaves one category out: with c1 excluded, the shop has no other of that
    // name. A blank name finds nothing.
    EXPECT_FALSE(await(Categorie::findByNameInBoutique(w.db(), "b1", "Boissons", QStringLiteral("c1"))));
    EXPECT_FALSE(await(Categorie::findByNameInBoutique(w.db(), "b1", " ")));
}

TEST(CategorieDelete, ThreeProductsThenTheCategory) {
    CategoryWorld w;
    const Categorie c = w.category();
    for (const QString id : {"p1", "p2", "p3"}) w.product(id, c);
    // A basket line on p2, which must disappear together with its product.
    w.put("paniers/k1", Map{{"produit", Map{{"id", "p2"}}}});
    w.signInAs(QStringLiteral("Collaborateur"));  // the category's right alone is not enough...
    EXPECT_THROW(await(c.remove(w.session, w.guard(), w.db())), dorvik::Error);
    w.signInAs(std::nullopt);
    const Categorie::Removal r = await(c.remove(w.session, w.guard(), w.db()));
    w.spin();
    EXPECT_TRUE(r.removed);
    EXPECT_EQ(r.produitsSupprimes, 3);
    EXPECT_EQ(await(w.db().collection(P::collection).get()).size(), 0);
    EXPECT_FALSE(w.exists("paniers/k1"));
    EXPECT_FALSE(w.exists("categories/c1"));
}

// Products are deleted one after another, and the first that fails stops the rest. With p2
// unreadable, p1 is already gone, p2 is reported and p3 stays: one deleted. With refused batches,
// p1 itself blocks and none is deleted.
TEST(CategorieDelete, AProductThatCannotGoKeepsTheCategory) {
    struct Case {
        const char* name;
        bool unreadable;  // p2 has no "nom"; else every delete batch is refused
        QString blocking;
        int deleted;
    };
    for (const Case& k : {Case{"p2 unreadable", true, "p2", 1}, Case{"batches refused", false, "p1", 0}}) {
        CategoryWorld w{TestWorld::Options{.faulty = true}};
        const Categorie c = w.category();
        w.product("p1", c);
        if (k.unreadable)
            w.put("produits/p2", Map{{P::categorie, c.toJson()}});
        else
            w.product("p2", c);
        w.product("p3", c);
        // Set only after the products are stored, so that the failure meets the deletion and not
        // the preparation.
        if (!k.unreadable)
            w.world.faulty->failWith(docdb::FaultyClient::Kind::Commit, docdb::Error(docdb::Code::PermissionDenied, "no"));
        const Categorie::Removal r = await(c.remove(w.session, w.guard(), w.db()));
        w.world.faulty->clearFailure(docdb::FaultyClient::Kind::Commit);
        w.spin();
        EXPECT_FALSE(r.removed) << k.name;
        EXPECT_EQ(r.produitBloquant, k.blocking) << k.name;
        EXPECT_EQ(r.produitsSupprimes, k.deleted) << k.name;
        EXPECT_TRUE(w.exists("categories/c1")) << k.name;
        EXPECT_TRUE(w.exists("produits/p2")) << k.name;
        EXPECT_TRUE(w.exists("produits/p3")) << k.name;
        // p1 is lost only in the unreadable case, where its deletion came before the one that
        // failed.
        EXPECT_EQ(w.exists("produits/p1"), !k.unreadable) << k.name;
    }
}
