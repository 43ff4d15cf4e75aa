// The outside storefront's four collections on the shared server, on both engines: read by
// anyone, signed in or not; written only by a user of the owner's enterprise holding the
// storefront's rights, never over another owner's mapping.
#include "app_indexes/application_indexes.h"
#include "docdb/json.h"
#include "document_api_fixture.h"

using namespace docdb;
using namespace docapi;

namespace {

// Sends reads and writes of the four public collections through the document API, checking the
// status of each answer and, where it matters, what the store then holds. SetUp seeds enterprise
// B's documents straight into the store; the tests then act as a manager or a cashier of
// enterprise A, as the fixture's own users, or with an empty token for a visitor who has not
// signed in. A refused write is expected to end in 403 with a token and 401 without one. Each test
// starts from this same seeded state.
class StorefrontPublicAccessTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        // The role is tied to its users by name: "nom" here is what the manager carries in "role".
        // Its single permission is gererSiteVitrine, so no other right in the role can explain a
        // 200 for the manager.
        seed("roles/vitrine", Map{{"nom", "Vitrine"}, {"permissions", names({"gererSiteVitrine"})}, {"entreprise", entrepriseOf("A")}});
        manager = tokenFor(makeUser("vitrine@dorvik.test", "secret-v", "A", Map{{"code", "2222"}, {"role", "Vitrine"}, {"status", true}}));
        // The cashier belongs to enterprise A like the manager and is even attached to shop sa, so
        // a 403 for this user cannot be put down to a foreign enterprise.
        cashier = tokenFor(makeUser("cashier@dorvik.test", "secret-c", "A",
                                    Map{{"code", "3333"}, {"role", "Caissier"}, {"status", true}, {"boutique", shopOf("sa")}}));
        // B's documents name their owner in different ways. The product pb and the mapping b.test
        // give only a boutique_id, so refusing A's users there depends on knowing that sb is not a
        // shop of A; groupe-b.test gives the enterprise itself.
        seed("boutiques_public/sb", Map{{"boutique_id", "sb"}, {"entreprise_id", "B"}, {"slug", "boutique-b"}, {"actif", true}});
        seed("entreprises_public/B", Map{{"entreprise_id", "B"}, {"slug", "groupe-b"}, {"actif", true}});
        seed("produits_vitrine/pb", Map{{"boutique_id", "sb"}, {"nom", "Riz B"}});
        seed("domaines_vitrine/b.test", Map{{"boutique_id", "sb"}, {"slug", "boutique-b"}, {"actif", true}});
        seed("domaines_vitrine/groupe-b.test", Map{{"type", "entreprise"}, {"entreprise_id", "B"}, {"slug", "groupe-b"}, {"actif", true}});
    }
    static Write set(const QString& path, const Map& data) { return Write{Write::Kind::Set, path, data, {}}; }
    static Write remove(const QString& path) { return Write{Write::Kind::Delete, path, {}, {}}; }
    QString manager, cashier;
};

}  // namespace

TEST_P(StorefrontPublicAccessTest, OnlyTheStorefrontsManagersWriteTheirOwnDocuments) {
    const std::vector<Write> writes = {
        set("boutiques_public/sa", Map{{"boutique_id", "sa"}, {"entreprise_id", "A"}, {"slug", "boutique-a"}, {"actif", true}}),
        set("entreprises_public/A", Map{{"entreprise_id", "A"}, {"slug", "groupe-a"}, {"actif", true}}),
        set("domaines_vitrine/a.test", Map{{"boutique_id", "sa"}, {"slug", "boutique-a"}, {"actif", true}}),
        set("domaines_vitrine/groupe-a.test", Map{{"type", "entreprise"}, {"entreprise_id", "A"}, {"slug", "groupe-a"}, {"actif", true}}),
    };
    // The order of the steps matters. The cashier's Set comes while the document is absent, the
    // manager's Set then creates it, which gives the cashier's merge and delete a real target, and
    // the manager's delete ends the round.
    for (const Write& w : writes) {
        SCOPED_TRACE(w.path.toStdString());
        EXPECT_EQ(commit({w}, cashier).status, 403);
        // The status alone would not show that nothing was stored, so the path is read from the
        // database without going through the API.
        EXPECT_FALSE(await(Database(db).doc(w.path).get()).exists());
        EXPECT_EQ(commit({w}, manager).status, 200);
        EXPECT_EQ(merge(w.path, Map{{"slug", "pris"}}, cashier).status, 403);
        EXPECT_EQ(commit({remove(w.path)}, cashier).status, 403);
        EXPECT_EQ(commit({remove(w.path)}, manager).status, 200);
    }
    // A public product: the tills' sales mirror its stock into it, but a cashier never removes it.
    const Write product = set("produits_vitrine/pa", Map{{"boutique_id", "sa"}, {"nom", "Riz A"}});
    // The product stays out of the loop above because that loop expects a cashier's merge to be
    // refused, which is not expected of products.
    EXPECT_EQ(commit({product}, manager).status, 200);
    EXPECT_EQ(commit({remove("produits_vitrine/pa")}, cashier).status, 403);
    EXPECT_TRUE(await(Database(db).doc("produits_vitrine/pa").get()).exists());
    EXPECT_EQ(commit({remove("produits_vitrine/pa")}, manager).status, 200);
}

// Copies of both mappings are taken before the first attempt and compared after both users have
// tried, so a change that slipped through behind a 403 would still be seen.
TEST_P(StorefrontPublicAccessTest, AnotherOwnersMappingIsNeverOverwrittenNorRemoved) {
    const Map before = stored("domaines_vitrine/b.test");
    const Map enterpriseBefore = stored("domaines_vitrine/groupe-b.test");
    // This has the same fields and values as the a.test mapping the manager may create in the test
    // above. What gets it refused at b.test is therefore the document already stored there.
    const Map mine{{"boutique_id", "sa"}, {"slug", "boutique-a"}, {"actif", true}};
    for (const QString& token : {manager, tokenA}) {
        EXPECT_EQ(commit({set("domaines_vitrine/b.test", mine)}, token).status, 403);
        // The incoming data names A alone, so it would pass a check of the new values only. The
        // refusal has to come from the stored entreprise_id, which is B.
        EXPECT_EQ(merge("domaines_vitrine/groupe-b.test", Map{{"entreprise_id", "A"}}, token).status, 403);
        // A delete carries no data, so the owner can only be found in the stored document.
        EXPECT_EQ(commit({remove("domaines_vitrine/b.test")}, token).status, 403);
        // Nor a new mapping naming another's shop, or naming a shop of one and the other enterprise.
        EXPECT_EQ(commit({set("domaines_vitrine/c.test", Map{{"boutique_id", "sb"}, {"actif", true}})}, token).status, 403);
        // Shop sa is A's own but the enterprise named beside it is B. One field that fits the user
        // is not enough: both have to agree.
        EXPECT_EQ(commit({set("domaines_vitrine/d.test", Map{{"boutique_id", "sa"}, {"entreprise_id", "B"}})}, token).status, 403);
        EXPECT_EQ(commit({set("domaines_vitrine/e.test", Map{{"actif", true}})}, token).status, 403) << "names no owner";
    }
    EXPECT_EQ(stored("domaines_vitrine/b.test"), before);
    EXPECT_EQ(stored("domaines_vitrine/groupe-b.test"), enterpriseBefore);
    // Nor another enterprise's public documents.
    EXPECT_EQ(merge("boutiques_public/sb", Map{{"nom", "Pris"}}, tokenA).status, 403);
    EXPECT_EQ(merge("entreprises_public/B", Map{{"nom", "Pris"}}, tokenA).status, 403);
    EXPECT_EQ(merge("produits_vitrine/pb", Map{{"nom", "Pris"}}, tokenA).status, 403);
}

// The outside storefront signs in as nobody; a till of any enterprise checks slugs across all.
TEST_P(StorefrontPublicAccessTest, PublicDocumentsAreServedToAnyoneAndNothingElseIs) {
    // The signed-in reader is a user of A while the documents read belong to B, so neither pass
    // can succeed through ownership.
    for (const QString& token : {QString(), tokenA}) {
        SCOPED_TRACE(token.isEmpty() ? "unsigned" : "a user of A");
        for (const char* path : {"boutiques_public/sb", "entreprises_public/B", "produits_vitrine/pb", "domaines_vitrine/b.test"}) {
            const Answer a = get(path, token);
            EXPECT_EQ(a.status, 200) << path;
            // The status does not prove that the document was found, since the absent path below
            // also answers 200. The map under "data" does.
            EXPECT_TRUE(a.body.value("data").isMap()) << path;
        }
        // A missing document is a normal answer, not an error, even for a reader without a token.
        EXPECT_EQ(get("boutiques_public/absent", token).status, 200);
        QuerySpec products;
        products.collectionPath = "produits_vitrine";
        products.filters.push_back(Filter{"boutique_id", Filter::Op::Eq, Value("sb")});
        const Answer found = query(products, token);
        EXPECT_EQ(found.status, 200) << found.body.value("message").toString().toStdString();
        // Comparing the whole list also shows that no product of another shop comes along with pb.
        EXPECT_EQ(paths(found), QStringList{"produits_vitrine/pb"});
        QuerySpec slug;
        slug.collectionPath = "boutiques_public";
        slug.filters.push_back(Filter{"slug", Filter::Op::Eq, Value("boutique-b")});
        EXPECT_EQ(paths(query(slug, token)), QStringList{"boutiques_public/sb"});
    }
    // Without a token, nothing else is read, queried nor written.
    EXPECT_EQ(get("boutiques/sb", QString()).status, 401);
    QuerySpec shops;
    shops.collectionPath = "boutiques";
    EXPECT_EQ(query(shops, QString()).status, 401);
    EXPECT_EQ(commit({set("boutiques_public/sb", Map{{"nom", "Pris"}})}, QString()).status, 401);
    EXPECT_EQ(call("changes", Map{{"after", qint64(0)}}, QString()).status, 401);
    // The slug still has its seeded value, so the refused Set left the stored document as it was.
    EXPECT_EQ(stored("boutiques_public/sb").value("slug"), Value("boutique-b"));
}

// A storefront that speaks JSON reads the same documents, and only those, in JSON.
TEST_P(StorefrontPublicAccessTest, TheOpenReadsAlsoSpeakJson) {
    // Talks to the server over a raw socket so that the test controls the headers itself. It sends
    // no token, and returns the HTTP status with the body parsed as a map.
    const auto json = [&](const QByteArray& route, const QByteArray& body) {
        ::RawHttpClient c(serverPort());
        c.send("POST /db/" + route + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: application/json\r\n"
               "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        const int status = c.status();
        // The body is taken as whatever has arrived by the time the connection ends, which is why
        // the request asks for "Connection: close".
        c.waitClosed();
        // The blank line ends the headers and is four bytes long: if it starts at byte 120, the
        // body starts at 124, hence the at + 4 below.
        const qsizetype at = c.received.indexOf("\r\n\r\n");
        // Header names may come in any letter case, so the headers are lowered before the search.
        EXPECT_TRUE(c.received.left(at).toLower().contains("content-type: application/json")) << c.received.left(at).toStdString();
        return std::make_pair(status, docdb::json::read(c.received.mid(at + 4)).toMap());
    };
    const auto [status, shop] = json("get", R"({"path": "boutiques_public/sb"})");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(shop.value("path"), Value("boutiques_public/sb"));
    EXPECT_EQ(shop.value("data").toMap().value("slug"), Value("boutique-b"));
    // Filter op 0 is equality, as in the wire form.
    const auto [found, products] =
        json("query", R"({"query": {"collection": "produits_vitrine", "filters": [{"field": "boutique_id", "op": 0, "value": "sb"}], "order": []}})");
    EXPECT_EQ(found, 200);
    // This stops the test on any other count, because the next line reads element 0.
    ASSERT_EQ(products.value("docs").toArray().size(), 1);
    EXPECT_EQ(products.value("docs").toArray().at(0).toMap().value("data").toMap().value("nom"), Value("Riz B"));
    const auto [refused, why] = json("get", R"({"path": "boutiques/sb"})");
    EXPECT_EQ(refused, 401);
    EXPECT_EQ(why.value("error"), Value("unauthenticated"));
    EXPECT_EQ(json("get", "not json").first, 401) << "a malformed request is refused like any other without a token";
}

// Readable by all, a public document still reaches only its own enterprise's tills' caches.
TEST_P(StorefrontPublicAccessTest, AChangeFeedTellsOnlyTheEnterprisesOwnPublicDocuments) {
    // The manager writes but tokenA's feed is read, so the change has to reach another user of the
    // same enterprise. It must land first, or the feed would have nothing to tell.
    ASSERT_EQ(commit({set("boutiques_public/sa", Map{{"boutique_id", "sa"}, {"entreprise_id", "A"}, {"slug", "boutique-a"}})},
                     manager).status,
              200);
    const QStringList told = feed(tokenA);
    EXPECT_TRUE(told.contains("boutiques_public/sa"));
    for (const char* theirs : {"boutiques_public/sb", "entreprises_public/B", "produits_vitrine/pb", "domaines_vitrine/b.test"})
        EXPECT_FALSE(told.contains(theirs)) << theirs;
    // B's own feed does carry b.test. Its absence from A's feed is thus the work of the enterprise
    // filter and not of a change that was never recorded.
    EXPECT_TRUE(feed(tokenB).contains("domaines_vitrine/b.test"));
}

// TEST_P bodies run only through this instantiation, once for each value of testEngines();
// engineName supplies the suffix that tells the runs apart in the results.
INSTANTIATE_TEST_SUITE_P(Engines, StorefrontPublicAccessTest, ::testing::ValuesIn(testEngines()), engineName);
