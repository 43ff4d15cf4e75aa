// The document API and its access rules, over HTTP on loopback, on both engines.
#include "backend/access_rules.h"
#include "backend/enterprise_modules.h"
#include "app_indexes/application_indexes.h"
#include "app_indexes/application_modules.h"
#include "document_api_fixture.h"

#include <QWebSocket>

using namespace docdb;
using namespace docapi;
using backend::access::CollectionRule;

// Every collection's rule walked with a document of each enterprise: a user of A reads,
// queries, follows and writes A's documents and none of B's, on the indexes the server declares
// (the scope it adds to a query must be one of them). A sub-collection's documents sit under a
// parent of each enterprise.
TEST_P(DocumentApiTest, EachCollectionsRuleKeepsEnterprisesApart) {
    declareApplicationIndexes(*db);
    seed("produits/pa", Map{{"nom", "P A"}, {"categorie", Map{{"boutique", Map{{"id", "sa"}}}}}});
    seed("produits/pb", Map{{"nom", "P B"}, {"categorie", Map{{"boutique", Map{{"id", "sb"}}}}}});
    seed("caisses/ca", Map{{"boutique", Map{{"id", "sa"}}}});
    seed("caisses/cb", Map{{"boutique", Map{{"id", "sb"}}}});
    struct Case {
        QString collection;  // where A's and B's documents are
        QString mine, theirs;
    };
    std::vector<Case> cases;
    // The parents of each enterprise, by their collection.
    const QHash<QString, std::pair<QString, QString>> parents{
        {"produits", {"pa", "pb"}}, {"boutiques", {"sa", "sb"}}, {"entreprises", {"A", "B"}}, {"caisses", {"ca", "cb"}},
        // Seeded by their own rule's case, which comes before their sub-collection's.
        {"currency_change_archives", {"a1", "b1"}}, {"inventaires", {"a1", "b1"}}};
    const auto under = [&](const QString& path, bool ofA) {
        QStringList segments = path.split('/');
        for (qsizetype i = 1; i < segments.size(); i += 2) {
            EXPECT_TRUE(parents.contains(segments[i - 1])) << path.toStdString();
            const auto pair = parents.value(segments[i - 1]);
            segments[i] = ofA ? pair.first : pair.second;
        }
        return segments.join('/');
    };
    for (const CollectionRule& rule : backend::access::collectionRules()) {
        const QString c = rule.path;
        Map a{{"n", 1}}, b{{"n", 1}};
        QString collA = under(c, true), collB = under(c, false), idA = "a1", idB = "b1";
        switch (rule.scope) {
        case CollectionRule::Scope::Entreprise:
            a = withPath(a, rule.field, Value("A"));
            b = withPath(b, rule.field, Value("B"));
            break;
        case CollectionRule::Scope::Boutique:
            a = withPath(a, rule.field, Value("sa"));
            b = withPath(b, rule.field, Value("sb"));
            break;
        case CollectionRule::Scope::Owner:
            a = withPath(a, rule.field, Value(ua.uid));
            b = withPath(b, rule.field, Value(ub.uid));
            break;
        case CollectionRule::Scope::EntrepriseDocument: idA = "A", idB = "B"; break;
        case CollectionRule::Scope::BoutiqueDocument: idA = "sa", idB = "sb"; break;
        case CollectionRule::Scope::Parent:
            EXPECT_TRUE(c.contains('/')) << "a sub-collection's rule names its parent: " << c.toStdString();
            break;
        case CollectionRule::Scope::BoutiqueOrEntreprise:
            a = withPath(a, rule.field, Value("sa"));
            b = withPath(b, rule.field, Value("sb"));
            break;
        case CollectionRule::Scope::SignedIn:
        case CollectionRule::Scope::ServerOnly: break;
        }
        // The shops a document must name besides its scope's field (a transfer's two shops).
        for (const QString& field : rule.shopFields) {
            a = withPath(a, field, Value("sa"));
            b = withPath(b, field, Value("sb"));
        }
        if (c == "utilisateurs" || c == "boutiques" || c == "entreprises") {
            // Their documents exist already.
            idA = c == "utilisateurs" ? ua.uid : c == "boutiques" ? "sa" : "A";
            idB = c == "utilisateurs" ? ub.uid : c == "boutiques" ? "sb" : "B";
        } else {
            seed(collA + "/" + idA, a);
            seed(collB + "/" + idB, b);
        }
        cases.push_back({c, collA + "/" + idA, collB + "/" + idB});
    }
    const QStringList following = feed(tokenA);
    for (const auto& c : cases) {
        const CollectionRule* rule = backend::access::ruleOf(c.mine.section('/', 0, -2));
        ASSERT_TRUE(rule);
        EXPECT_EQ(rule->path, c.collection);
        const bool serverOnly = rule->scope == CollectionRule::Scope::ServerOnly;
        const bool shared = rule->scope == CollectionRule::Scope::SignedIn;
        // The outside storefront's: every enterprise's read, each one's own followed.
        const bool open = rule->publicReads;
        SCOPED_TRACE(c.collection.toStdString());

        EXPECT_EQ(get(c.mine, tokenA).status, serverOnly ? 403 : 200);
        EXPECT_EQ(get(c.theirs, tokenA).status, serverOnly ? 403 : shared || open ? 200 : 403);
        // Documents of no enterprise go in the shared log, which a device of an enterprise with
        // a log of its own follows only up to where that log began: it gets them, it does not
        // follow them. A file keeps one log, which every device follows.
        const bool followed = !shared || GetParam() == Engine::Sqlite;
        EXPECT_EQ(following.contains(c.mine), !serverOnly && followed) << "A's user, with every right, follows what he may get";
        EXPECT_EQ(following.contains(c.theirs), shared && followed);

        QuerySpec q;
        q.collectionPath = c.mine.section('/', 0, -2);
        const Answer own = query(q, tokenA);
        if (!open && (serverOnly || rule->scope == CollectionRule::Scope::EntrepriseDocument ||
                      rule->scope == CollectionRule::Scope::BoutiqueDocument)) {
            EXPECT_EQ(own.status, 403);
        } else {
            EXPECT_EQ(own.status, 200) << own.body.value("message").toString().toStdString();
            EXPECT_TRUE(paths(own).contains(c.mine));
            EXPECT_EQ(paths(own).contains(c.theirs), shared || open);
        }
        if (rule->scope == CollectionRule::Scope::Parent) {
            QuerySpec other;
            other.collectionPath = c.theirs.section('/', 0, -2);
            EXPECT_EQ(query(other, tokenA).status, 403);
        }

        const Map before = stored(c.theirs);
        const bool sharedWrite = shared && !rule->readOnly;
        EXPECT_EQ(merge(c.theirs, Map{{"pris", true}}, tokenA).status, sharedWrite ? 200 : 403);
        if (!sharedWrite) EXPECT_EQ(stored(c.theirs), before);
        // A user's own record takes profile fields only, a public document what it publishes.
        const Map mark = c.collection == "utilisateurs"      ? Map{{"viewType", "grid"}}
                         : rule->publishedFields.isEmpty() ? Map{{"vu", true}}
                                                           : Map{{"updated_at", "vu"}};
        // An account movement or a cash transaction is never changed once written, even by its
        // own enterprise; nor is a kitchen print's record, a notification but for its readers, or
        // a cart line, which no screen writes, a supplier's trail entry, or the mark of a stock
        // applied once, a defective return, a truck's operation, a large count's further lines,
        // or what its rule keeps append-only (the HR audit trail).
        const bool appendOnly = c.collection == "mouvements_compte_client" || c.collection == "caisses/*/transactions" ||
                                c.collection == "lignes_cuisine_imprimees" || c.collection == "boutique_notifications" ||
                                c.collection == "paniers" ||
                                c.collection == "traces_fournisseur" || c.collection == "stock_applications" ||
                                c.collection == "retours_defectueux" || c.collection == "camion_operations" ||
                                c.collection == "inventaires/*/inventaire_lignes";
        EXPECT_EQ(merge(c.mine, mark, tokenA).status, serverOnly || rule->readOnly || rule->appendOnly || appendOnly ? 403 : 200);
    }
    // The restaurant floor, the kitchen ledger and the storefront copy that tills read and write.
    for (const char* path : {"sections", "tables", "reservations", "lignes_cuisine_imprimees", "boutiques_public"})
        EXPECT_TRUE(backend::access::ruleOf(path)) << path;
    // A rule is found by the whole path: a sub-collection is not the top-level collection of
    // the same id, nor the other way round.
    EXPECT_EQ(get("boutiques/sa/commandes/c1", tokenA).status, 400);
    EXPECT_EQ(get("promotions_sociales/p1", tokenA).status, 400);
    EXPECT_EQ(merge("boutiques/sa/commandes/c1", Map{{"boutique", Map{{"id", "sa"}}}}, tokenA).status, 400);
}

// A collection no module declares is no collection of the server's: a user with every right
// neither creates, merges into nor deletes one of its documents, alone or in a batch beside an
// allowed write, whether it is a new top-level name, a sub-collection under a declared document
// or a declared sub-collection's name at the top.
TEST_P(DocumentApiTest, AWriteToACollectionNoModuleDeclaresIsRefused) {
    QStringList declared;
    for (const Module& module : applicationModules())
        for (const ModuleCollection& c : module.collections) declared << c.access.path;
    const QStringList undeclared = {"inconnue/x1", "boutiques/sa/commandes/c1", "transactions/t1", "promotions_sociales/p1",
                                    "caisses/ca/transactions/t1/lignes/l1"};
    seed("caisses/ca", Map{{"boutique", Map{{"id", "sa"}}}});
    const auto lastBefore = logEnds();
    const Write allowed{Write::Kind::Set, "roles/r1", Map{{"nom", "Caissier"}, {"entreprise", entrepriseOf("A")}}, {}};
    for (const QString& path : undeclared) {
        SCOPED_TRACE(path.toStdString());
        QStringList pattern = path.section('/', 0, -2).split('/');
        for (qsizetype i = 1; i < pattern.size(); i += 2) pattern[i] = "*";
        ASSERT_FALSE(declared.contains(pattern.join('/'))) << "a module declares it";
        const Map doc{{"boutique", shopOf("sa")}, {"entreprise", entrepriseOf("A")}};
        for (const Answer& a : {commit({Write{Write::Kind::Set, path, doc, {}}}, tokenA), merge(path, doc, tokenA),
                                commit({Write{Write::Kind::Delete, path, {}, {}}}, tokenA),
                                commit({allowed, Write{Write::Kind::Set, path, doc, {}}}, tokenA)}) {
            EXPECT_EQ(a.status, 400);
            EXPECT_EQ(a.error(), Code::InvalidArgument);
        }
    }
    EXPECT_EQ(logEnds(), lastBefore) << "nothing was written, the batch's allowed write neither";
}

TEST_P(DocumentApiTest, WritesCannotMoveDocumentsOutNorTouchRolesAndABatchFailsWhole) {
    seed("roles/r1", Map{{"nom", "Caissier"}, {"entreprise", entrepriseOf("A")}});
    const auto move = merge("roles/r1", Map{{"entreprise", entrepriseOf("B")}}, tokenA);
    EXPECT_EQ(move.status, 403);
    EXPECT_EQ(move.error(), Code::PermissionDenied);
    EXPECT_EQ(merge("roles/new", Map{{"entreprise", entrepriseOf("B")}}, tokenA).status, 403);
    EXPECT_EQ(merge("utilisateurs/" + ua.uid, Map{{"role", "admin"}}, tokenA).status, 403);
    EXPECT_EQ(merge("utilisateurs/" + ua.uid, Map{{"is_root", true}}, tokenA).status, 403);
    EXPECT_EQ(merge("utilisateurs/" + ua.uid, Map{{"viewType", "grid"}}, tokenA).status, 200);

    // One refused write refuses the batch: the allowed one is not applied either.
    const Answer mixed = commit({Write{Write::Kind::Set, "roles/r2", Map{{"entreprise", entrepriseOf("A")}}, {}},
                                 Write{Write::Kind::Update, "boutiques/sb", Map{{"nom", "pris"}}, {}}},
                                tokenA);
    EXPECT_EQ(mixed.status, 403);
    EXPECT_FALSE(await(Database(db).doc("roles/r2").get()).exists());
    EXPECT_EQ(stored("boutiques/sb").value("nom"), Value("Boutique B"));
}

// The assistant's jobs are each user's own, even within one enterprise; the device only marks
// one applied or deletes it, the back end creates and works them.
TEST_P(DocumentApiTest, ProductAiJobsAreTheirUsersAlone) {
    const auto colleague = makeUser("a2@dorvik.test", "secret-a2", "A");
    const QString tokenA2 = tokenFor(colleague);
    const Map job{{"uid", ua.uid}, {"status", "completed"}, {"request", Map{{"boutiqueId", "sa"}}}};
    seed("product_ai_jobs/j1", job);
    seed("product_ai_jobs/j2", job);
    seed("product_ai_jobs/k1", Map{{"uid", colleague.uid}, {"status", "pending"}});

    EXPECT_EQ(get("product_ai_jobs/j1", tokenA).status, 200);
    EXPECT_EQ(get("product_ai_jobs/j1", tokenA2).status, 403);
    QuerySpec q;
    q.collectionPath = "product_ai_jobs";
    EXPECT_EQ(paths(query(q, tokenA)), (QStringList{"product_ai_jobs/j1", "product_ai_jobs/j2"}));
    q.filters.push_back(Filter{"uid", Filter::Op::Eq, Value(ua.uid)});
    q.orderBy.push_back(OrderBy{"createdAt", true});
    EXPECT_EQ(query(q, tokenA).status, 200);
    EXPECT_EQ(query(q, tokenA2).status, 403);
    EXPECT_FALSE(feed(tokenA2).contains("product_ai_jobs/j1"));

    Write applied{Write::Kind::Update, "product_ai_jobs/j1",
                  Map{{"clientApplied", true}, {"updatedAt", FieldValue::serverTimestamp()}}, {}};
    EXPECT_EQ(commit({applied}, tokenA).status, 200);
    EXPECT_EQ(stored("product_ai_jobs/j1").value("clientApplied"), Value(true));
    EXPECT_EQ(merge("product_ai_jobs/j1", Map{{"status", "pending"}}, tokenA).status, 403);
    EXPECT_EQ(merge("product_ai_jobs/j1", Map{{"uid", colleague.uid}}, tokenA).status, 403);
    EXPECT_EQ(merge("product_ai_jobs/new", Map{{"uid", ua.uid}}, tokenA).status, 403);
    EXPECT_EQ(commit({Write{Write::Kind::Delete, "product_ai_jobs/j2", {}, {}}}, tokenA2).status, 403);
    EXPECT_EQ(commit({Write{Write::Kind::Delete, "product_ai_jobs/j2", {}, {}}}, tokenA).status, 200);
    EXPECT_FALSE(await(Database(db).doc("product_ai_jobs/j2").get()).exists());
    EXPECT_EQ(stored("product_ai_jobs/k1").value("status"), Value("pending"));
}

TEST_P(DocumentApiTest, ShopSecretsStayOnTheServer) {
    const Answer own = get("boutiques/sa", tokenA);
    ASSERT_EQ(own.status, 200);
    EXPECT_EQ(own.body.value("data").toMap().value("nom"), Value("Boutique A"));
    EXPECT_FALSE(own.body.value("data").toMap().contains("token"));
    QuerySpec q;
    q.collectionPath = "boutiques";
    const Answer list = query(q, tokenA);
    ASSERT_EQ(list.status, 200);
    ASSERT_EQ(paths(list), QStringList{"boutiques/sa"});
    EXPECT_FALSE(list.body.value("docs").toArray()[0].toMap().value("data").toMap().contains("token"));
    q.filters.push_back(Filter{"token", Filter::Op::Eq, Value("sms-token-a")});
    EXPECT_EQ(query(q, tokenA).status, 403);
}

TEST_P(DocumentApiTest, BadInputGetsAClearStatusAndChangesNothing) {
    const auto lastBefore = logEnds();
    struct Case {
        const char* name;
        std::function<Answer()> call;
        int status;
    };
    const std::vector<Case> cases = {
        {"no token", [&] { return get("boutiques/sa", QString()); }, 401},
        {"forged token", [&] { return get("boutiques/sa", "eyJ1aWQiOiJ4In0.AAAA"); }, 401},
        {"not the wire form", [&] { return raw("get", "{\"path\": \"boutiques/sa\"}", tokenA); }, 400},
        {"not a map", [&] { return raw("get", codec::encodeWire(Value(Array{Value(1)})), tokenA); }, 400},
        {"path of the wrong kind", [&] { return call("get", Map{{"path", qint64(3)}}, tokenA); }, 400},
        {"unknown collection", [&] { return get("inconnue/x", tokenA); }, 400},
        {"bad path", [&] { return get("boutiques", tokenA); }, 400},
        {"commit without operation id", [&] { return call("commit", Map{{"writes", Value(Array{})}}, tokenA); }, 400},
        {"write of an unknown kind",
         [&] {
             Map w = wire::fromWrite(Write{Write::Kind::Set, "roles/x", Map{{"entreprise", entrepriseOf("A")}}, {}});
             w.insert("kind", qint64(9));
             return call("commit", Map{{"operation_id", "op-1"}, {"writes", Value(Array{Value(w)})}}, tokenA);
         },
         400},
        {"too many writes",
         [&] {
             std::vector<Write> many(501, Write{Write::Kind::Set, "roles/x", Map{{"entreprise", entrepriseOf("A")}}, {}});
             return commit(many, tokenA);
         },
         400},
        {"a body past the cap, refused on its length", [&] { return raw("commit", {}, tokenA, backend::kMaxDocumentRequestBytes + 1); }, 413},
        {"changes from a negative sequence", [&] { return call("changes", Map{{"after", qint64(-1)}}, tokenA); }, 400},
    };
    for (const auto& c : cases) EXPECT_EQ(c.call().status, c.status) << c.name;
    EXPECT_EQ(logEnds(), lastBefore) << "nothing was written";

    // An expired token counts for nothing.
    fake.setNow(fake.now().addSecs(2 * 3600));
    EXPECT_EQ(get("boutiques/sa", tokenA).status, 401);
}

TEST_P(DocumentApiTest, AReplayedBatchIsAppliedOnceAndIncrementsStayTransforms) {
    seed("caisses/c1", Map{{"boutique", Map{{"id", "sa"}}}, {"total", qint64(0)}});
    const Write add{Write::Kind::Update, "caisses/c1", Map{{"total", FieldValue::increment(qint64(5))}}, {}};
    EXPECT_EQ(commit({add}, tokenA, "vente-1").status, 200);
    EXPECT_EQ(commit({add}, tokenA, "vente-1").status, 200) << "the lost acknowledgement's retry";
    EXPECT_EQ(commit({add}, tokenA, "vente-2").status, 200);
    EXPECT_EQ(stored("caisses/c1").value("total"), Value(qint64(10)));

    const Answer sum = call("aggregate",
                            Map{{"query", Value(wire::fromQuery(QuerySpec{"caisses"}))},
                                {"fields", Value(Array{Value(wire::fromAggregateField({AggregateField::Kind::Sum, "total", {}}))})}},
                            tokenB);
    ASSERT_EQ(sum.status, 200);
    EXPECT_EQ(sum.body.value("values").toMap().value("sum_total"), Value(qint64(0))) << "B sees none of A's cash";
}

// A document or a query too large to handle is refused with a clear error before it costs the
// server more than its reading: one map past the cap as it is decoded, nested maps once the
// write is resolved, a query before any SQL.
TEST_P(DocumentApiTest, OversizedDocumentsAndQueriesAreRefusedAsInvalid) {
    const auto fields = [](int n) {
        Map m{{"boutique", Map{{"id", "sa"}}}};
        for (int i = 0; i < n; ++i) m.insert(QStringLiteral("f%1").arg(i), i);
        return m;
    };
    Map nested = fields(0);
    for (int i = 0; i < 80; ++i) nested.insert(QStringLiteral("m%1").arg(i), fields(1000));
    const auto repeated = [](int n) {
        QuerySpec q{"caisses"};
        for (int i = 0; i < n; ++i) q.filters.push_back(Filter{"boutique.id", Filter::Op::Eq, "sa"});
        return q;
    };
    QuerySpec product = repeated(1);
    Array six;
    for (int i = 0; i < 6; ++i) six.push_back(Value(QStringLiteral("s%1").arg(i)));
    product.filters.push_back(Filter{"statut", Filter::Op::In, Value(six)});
    product.filters.push_back(Filter{"jour", Filter::Op::In, Value(six)});
    const auto lastBefore = logEnds();

    struct Case {
        const char* name;
        std::function<Answer()> call;
        int status;
    };
    const std::vector<Case> cases = {
        {"80,000 fields in one map", [&] { return commit({Write{Write::Kind::Set, "caisses/big", fields(80000), {}}}, tokenA); }, 400},
        {"80,000 fields in nested maps", [&] { return commit({Write{Write::Kind::Set, "caisses/big", nested, {}}}, tokenA); }, 400},
        {"a query of 100 filters", [&] { return query(repeated(100), tokenA); }, 200},
        {"a query of 256 filters", [&] { return query(repeated(256), tokenA); }, 400},
        {"lists of values multiplying past 30", [&] { return query(product, tokenA); }, 400},
    };
    for (const auto& c : cases) {
        const Answer a = c.call();
        EXPECT_EQ(a.status, c.status) << c.name;
        if (c.status == 400) {
            EXPECT_EQ(a.error(), Code::InvalidArgument) << c.name;
        }
    }
    EXPECT_FALSE(await(Database(db).doc("caisses/big").get()).exists());
    EXPECT_EQ(logEnds(), lastBefore) << "nothing was written";
}

// An enterprise's numbering counters: its users only count them up by one; the former shared
// counter is only read (to start past its numbers); another enterprise's are out of reach.
TEST_P(DocumentApiTest, CountersAreTheEnterprisesAndOnlyCountUpByOne) {
    const QString mine = "entreprises/A/compteurs/bons_commande", theirs = "entreprises/B/compteurs/bons_commande";
    seed("sequences/bons_commande", Map{{"value", 41}});
    seed(theirs, Map{{"value", 7}});
    const auto set = [](const QString& path, const Value& v) { return Write{Write::Kind::Set, path, Map{{"value", v}}, {}}; };
    const auto add = [](const QString& path, qint64 n) {
        return Write{Write::Kind::Update, path, Map{{"value", FieldValue::increment(n)}}, {}};
    };
    struct Case {
        const char* name;
        Write write;
        int status;
    };
    const std::vector<Case> cases = {
        {"the shared counter set to 0", set("sequences/bons_commande", Value(0)), 403},
        {"the shared counter counted up", add("sequences/bons_commande", 1), 403},
        {"created at 0", set(mine, Value(0)), 403},
        {"created as a text", set(mine, Value("42")), 403},
        {"created past the shared counter", set(mine, Value(42)), 200},
        {"counted up by one", add(mine, 1), 200},
        {"counted up by five", add(mine, 5), 403},
        {"set back to 0", set(mine, Value(0)), 403},
        {"set to a text", set(mine, Value("44")), 403},
        {"set one past", set(mine, Value(44)), 200},
        {"deleted", Write{Write::Kind::Delete, mine, {}, {}}, 403},
        {"another enterprise's counted up", add(theirs, 1), 403},
        {"another enterprise's created", set("entreprises/B/compteurs/livraisons_fournisseur", Value(1)), 403},
    };
    for (const auto& c : cases) EXPECT_EQ(commit({c.write}, tokenA).status, c.status) << c.name;
    EXPECT_EQ(stored(mine).value("value"), Value(44));
    EXPECT_EQ(stored("sequences/bons_commande").value("value"), Value(41));
    EXPECT_EQ(get("sequences/bons_commande", tokenA).status, 200);
    EXPECT_EQ(get(theirs, tokenA).status, 403);
    EXPECT_EQ(commit({add(theirs, 1)}, tokenB).status, 200);
    EXPECT_EQ(stored(theirs).value("value"), Value(8));
}

// Module switches are the back end's: no device write turns one on, in the enterprise or in
// the copies its shops and users hold, beyond what the enterprise has.
TEST_P(DocumentApiTest, DevicesCannotTurnModuleSwitchesOn) {
    seed("entreprises/A", Map{{"nom", "A"}, {"module_rh", true}, {"module_immo", false}});
    const Map userA = stored("utilisateurs/" + ua.uid);
    struct Case {
        const char* name;
        QString path;
        Map fields;
        int status;
    };
    const std::vector<Case> cases = {
        {"the enterprise's switch on", "entreprises/A", Map{{"module_immo", true}}, 403},
        {"the enterprise's switch on as a text", "entreprises/A", Map{{"module_vitrine", "true"}}, 403},
        {"the enterprise's switch off", "entreprises/A", Map{{"module_rh", false}}, 403},
        {"the enterprise's other fields", "entreprises/A", Map{{"nom", "A SARL"}}, 200},
        {"a shop's copy on", "boutiques/sa", Map{{"entreprise", Map{{"id", "A"}, {"module_immo", true}}}}, 403},
        {"a shop's copy following the enterprise", "boutiques/sa", Map{{"entreprise", Map{{"id", "A"}, {"module_rh", true}}}}, 200},
        {"a user's copy on", "utilisateurs/" + ua.uid, Map{{"entreprise", Map{{"id", "A"}, {"module_product_ai", true}}}}, 403},
        {"a user's shop copy on", "utilisateurs/" + ua.uid,
         Map{{"boutique", Map{{"id", "sa"}, {"entreprise", Map{{"id", "A"}, {"module_camions", true}}}}}}, 403},
    };
    for (const auto& c : cases) EXPECT_EQ(merge(c.path, c.fields, tokenA).status, c.status) << c.name;
    const Map entreprise = stored("entreprises/A");
    EXPECT_EQ(entreprise.value("module_rh"), Value(true));
    EXPECT_EQ(entreprise.value("module_immo"), Value(false));
    EXPECT_FALSE(entreprise.contains("module_vitrine"));
    EXPECT_EQ(stored("utilisateurs/" + ua.uid), userA);
}

// The operator's command is the switches' writer: what it writes, the devices of the enterprise
// follow, and its devices still may not write a switch of their own.
TEST_P(DocumentApiTest, TheOperatorsSwitchReachesTheDevicesThatStillCannotWriteOne) {
    namespace M = backend::EnterpriseModules;
    await(M::apply(Database(db), M::parse({"A", "+rh"})));
    const QStringList following = feed(tokenA);
    for (const QString& path : {QString("entreprises/A"), QString("boutiques/sa"), "utilisateurs/" + ua.uid})
        EXPECT_TRUE(following.contains(path)) << path.toStdString();
    EXPECT_FALSE(feed(tokenB).contains("entreprises/A"));
    EXPECT_EQ(get("entreprises/A", tokenA).body.value("data").toMap().value("module_rh"), Value(true));
    EXPECT_EQ(get("boutiques/sa", tokenA).body.value("data").toMap().value("entreprise").toMap().value("module_rh"), Value(true));
    EXPECT_EQ(get("utilisateurs/" + ua.uid, tokenA).body.value("data").toMap().value("entreprise").toMap().value("module_rh"), Value(true));

    EXPECT_EQ(merge("entreprises/A", Map{{"module_immo", true}}, tokenA).status, 403);
    EXPECT_EQ(merge("entreprises/A", Map{{"module_rh", false}}, tokenA).status, 403);
    EXPECT_EQ(merge("boutiques/sa", Map{{"entreprise", Map{{"id", "A"}, {"module_immo", true}}}}, tokenA).status, 403);
    EXPECT_EQ(stored("entreprises/A").value("module_rh"), Value(true));
    EXPECT_FALSE(stored("entreprises/A").contains("module_immo"));
}

// A deletion is told on the live feed, and on the plain change read, only to devices that
// could read the document: never to another enterprise's.
TEST_P(DocumentApiTest, ADeletionIsToldOnlyWithinItsEnterprise) {
    server.reset();
    startServer(nullptr, true);
    seed("clients/ca", Map{{"nom", "Client A"}, {"boutique", Map{{"id", "sa"}}}});
    seed("clients/cb", Map{{"nom", "Client B"}, {"boutique", Map{{"id", "sb"}}}});
    QWebSocket deviceB;
    QStringList told;
    bool ready = false, closed = false;
    QObject::connect(&deviceB, &QWebSocket::disconnected, [&] { closed = true; });
    QObject::connect(&deviceB, &QWebSocket::connected, [&] {
        deviceB.sendBinaryMessage(codec::encodeWire(Value(Map{{"token", tokenB}, {"after", qint64(-1)}})));
    });
    QObject::connect(&deviceB, &QWebSocket::binaryMessageReceived, [&](const QByteArray& m) {
        const Map answer = codec::decodeWire(m).toMap();
        ready = ready || answer.value("hello").toBool();
        for (const auto& e : answer.value("entries").toArray()) told << e.toMap().value("path").toString();
    });
    deviceB.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/db/feed").arg(server->feedPort())));
    ASSERT_TRUE(spinUntil([&] { return ready || closed; }));
    ASSERT_TRUE(ready);

    EXPECT_EQ(commit({Write{Write::Kind::Delete, "clients/ca", {}, {}}}, tokenA).status, 200);
    EXPECT_EQ(commit({Write{Write::Kind::Delete, "clients/cb", {}, {}}}, tokenB).status, 200);
    ASSERT_TRUE(spinUntil([&] { return told.contains("clients/cb"); })) << told.join(' ').toStdString();
    EXPECT_FALSE(told.contains("clients/ca"));
    EXPECT_FALSE(feed(tokenB).contains("clients/ca"));
    deviceB.close();
}

INSTANTIATE_TEST_SUITE_P(Engines, DocumentApiTest, ::testing::ValuesIn(testEngines()), engineName);
