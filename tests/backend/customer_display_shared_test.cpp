// The remote display documents on the shared server, under its access rules, on both engines:
// a till writes its shop's session and code, nobody else reads them, and no device reads the
// displays' tokens.
#include "app_indexes/application_indexes.h"
#include "document_api_fixture.h"

using namespace docdb;
using namespace docapi;

namespace {

// Seeds no display documents of its own; the helpers build them for a given shop and code, and the
// tests commit them under one token or the other. A session id is "s-" plus the shop, so shop sa
// has s-sa.
class CustomerDisplaySharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
    }
    static Map idle(const QString& shop) { return Map{{"mode", "idle"}, {"boutique_id", shop}, {"items", Array()}, {"total", 0}}; }
    // A till's publication: the session and its code, then a state merged onto the code.
    static std::vector<Write> created(const QString& shop, const QString& code) {
        // The session comes first and the code second; a later test takes element 0 to send the
        // session alone. The code document has no "revoked" field, which matters because these are
        // full sets: replacing a revoked code with it would drop the mark.
        return {Write{Write::Kind::Set, "customer_display_sessions/s-" + shop,
                      Map{{"pairingCode", code}, {"boutiqueId", shop}, {"status", "active"}, {"publicReadable", true}, {"state", idle(shop)}},
                      {}},
                Write{Write::Kind::Set, "customer_display_codes/" + code,
                      Map{{"sessionId", "s-" + shop}, {"boutiqueId", shop}, {"state", idle(shop)}, {"active", true}}, {}}};
    }
    static Map stateWrite(const QString& shop) {
        // Unlike created(), this states revoked and disconnectedByPos as false. Merged onto a live
        // code that is harmless; merged onto a revoked one it would revive it.
        return Map{{"boutiqueId", shop}, {"state", idle(shop)}, {"active", true}, {"revoked", false}, {"disconnectedByPos", false}};
    }
    static QuerySpec codesOf(const QString& shop) {
        QuerySpec q;
        q.collectionPath = "customer_display_codes";
        q.filters.push_back(Filter{"boutiqueId", Filter::Op::Eq, Value(shop)});
        return q;
    }
};

}  // namespace

TEST_P(CustomerDisplaySharedTest, ATillPublishesToBothDocumentsThatAnotherEnterpriseNeitherReadsNorWrites) {
    const Answer made = commit(created("sa", "123456"), tokenA);
    ASSERT_EQ(made.status, 200) << made.body.value("message").toString().toStdString();
    EXPECT_EQ(merge("customer_display_codes/123456", stateWrite("sa"), tokenA).status, 200)
        << "the first revoked false a state write merges is the till's to write";
    EXPECT_EQ(stored("customer_display_codes/123456").value("revoked"), Value(false));
    EXPECT_EQ(get("customer_display_sessions/s-sa", tokenA).status, 200);
    EXPECT_EQ(paths(query(codesOf("sa"), tokenA)), QStringList{"customer_display_codes/123456"});

    EXPECT_EQ(get("customer_display_sessions/s-sa", tokenB).status, 403);
    EXPECT_EQ(get("customer_display_codes/123456", tokenB).status, 403);
    EXPECT_EQ(query(codesOf("sa"), tokenB).status, 403);
    // B names its own shop sb here, so this is an attempt to take over A's code and not merely to
    // write under A's shop.
    EXPECT_EQ(merge("customer_display_codes/123456", stateWrite("sb"), tokenB).status, 403);
    // Uses a code that does not exist yet, so the refusal concerns publishing for shop sa and not
    // overwriting a document.
    EXPECT_EQ(commit(created("sa", "654321"), tokenB).status, 403) << "nor publishes under A's shop";
    EXPECT_FALSE(feed(tokenB).contains("customer_display_codes/123456"));
}

TEST_P(CustomerDisplaySharedTest, NoDeviceReadsOrWritesTheDisplaysTokens) {
    // The token document names shop sa, A's own, so the refusals below cannot be put down to a
    // foreign shop.
    seed("customer_display_tokens/abc", Map{{"sessionId", "s-sa"}, {"boutiqueId", "sa"}, {"code", "123456"}, {"revoked", false}});
    EXPECT_EQ(get("customer_display_tokens/abc", tokenA).status, 403);
    QuerySpec q;
    q.collectionPath = "customer_display_tokens";
    q.filters.push_back(Filter{"boutiqueId", Filter::Op::Eq, Value("sa")});
    EXPECT_EQ(query(q, tokenA).status, 403);
    // The merge would leave the value as it is, and is refused all the same; the next line tries
    // to create a token.
    EXPECT_EQ(merge("customer_display_tokens/abc", Map{{"revoked", false}}, tokenA).status, 403);
    EXPECT_EQ(merge("customer_display_tokens/new", Map{{"boutiqueId", "sa"}}, tokenA).status, 403);
}

TEST_P(CustomerDisplaySharedTest, ATillCannotBringARevokedCodeBack) {
    // The marks are those a renewal leaves on the old code.
    seed("customer_display_codes/123456", Map{{"sessionId", "s-sa"}, {"boutiqueId", "sa"}, {"active", false}, {"revoked", true},
                                              {"disconnectedByPos", true}});
    // Three ways back are tried: merging false over the mark, replacing the document so that the
    // mark disappears, and deleting it so that the code could be created afresh.
    EXPECT_EQ(merge("customer_display_codes/123456", stateWrite("sa"), tokenA).status, 403);
    EXPECT_EQ(commit(created("sa", "123456"), tokenA).status, 403) << "a replace without \"revoked\"";
    EXPECT_EQ(commit({Write{Write::Kind::Delete, "customer_display_codes/123456", {}, {}}}, tokenA).status, 403);
    EXPECT_EQ(stored("customer_display_codes/123456").value("revoked"), Value(true));
    EXPECT_EQ(stored("customer_display_codes/123456").value("active"), Value(false));
}

// A display paired with a code follows the session the code names: a till names its own shop's
// session only, never another enterprise's live cart nor a session of another of its shops.
TEST_P(CustomerDisplaySharedTest, ACodeNamesOnlyASessionOfItsOwnShop) {
    // A second shop in enterprise A, needed to separate the two rules: its session is within A's
    // reach but is not shop sa's.
    seed("boutiques/sa2", Map{{"nom", "Boutique A2"}, {"entreprise", entrepriseOf("A")}});
    ASSERT_EQ(commit(created("sb", "654321"), tokenB).status, 200);
    ASSERT_EQ(commit(created("sa2", "222222"), tokenA).status, 200);
    // The code document claims shop sa throughout and differs only in the session it names, so
    // each answer depends on that field.
    const auto code = [](const QString& session) {
        return Write{Write::Kind::Set, "customer_display_codes/123456",
                     Map{{"sessionId", session}, {"boutiqueId", "sa"}, {"state", idle("sa")}, {"active", true}}, {}};
    };
    struct Case {
        const char* name;
        QString session;
    };
    // In the last case the id contains slashes: put into a path it would give
    // customer_display_sessions/s-sb/x/y, a document below B's session.
    for (const Case& c : std::vector<Case>{{"another enterprise's session", "s-sb"},
                                           {"a session of another of its shops", "s-sa2"},
                                           {"a session that was never written", "s-none"},
                                           {"a path for an id", "s-sb/x/y"}})
        EXPECT_EQ(commit({code(c.session)}, tokenA).status, 403) << c.name;
    // All four cases aimed at this one code, so a single check shows that none of them created it.
    EXPECT_FALSE(await(Database(db).doc("customer_display_codes/123456").get()).exists());

    // The till's own writes: its session, then its code in a batch of its own.
    ASSERT_EQ(commit({created("sa", "123456")[0]}, tokenA).status, 200);
    // Accepted because the commit before it stored s-sa; the same code naming a session that was
    // not written was refused above.
    ASSERT_EQ(commit({code("s-sa")}, tokenA).status, 200);
    EXPECT_EQ(merge("customer_display_codes/123456", stateWrite("sa"), tokenA).status, 200) << "a state write keeps the session";
    // Changes nothing but the session, so a code that began correctly cannot be redirected later.
    EXPECT_EQ(merge("customer_display_codes/123456", Map{{"sessionId", "s-sb"}}, tokenA).status, 403);
    EXPECT_EQ(stored("customer_display_codes/123456").value("sessionId"), Value("s-sa"));
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerDisplaySharedTest, ::testing::ValuesIn(testEngines()), engineName);
