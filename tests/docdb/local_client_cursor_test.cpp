/*
 * Checks that a query cursor cuts a result exactly where the result's own order puts it, and that
 * reading page after page gives the same list as one read without a limit. The fixture writes a
 * small collection with tied values and a collection group with repeated ids, and the tests
 * compare document paths in order. Expected lists are literals worked out from those rows, or the
 * same query run whole. Composite indexes are added before the documents they cover.
 */
#include "local_client_fixture.h"

using namespace docdb;
using Op = Filter::Op;

namespace {

class LocalClientCursorTest : public LocalClientTest {
protected:
    void SetUp() override {
        // Ties on n, so that only the id decides between b and c.
        const std::vector<std::pair<const char*, int>> rows = {{"a", 1}, {"b", 2}, {"c", 2}, {"d", 3},
                                                               {"e", 5}, {"f", 0}, {"g", 7}};
        for (const auto& [id, n] : rows) set(QStringLiteral("c/%1").arg(id), Map{{"n", n}});
        // Six products share the ids p1 and p2 across three shops and hold the same stock, so only
        // the full path gives the group a total order.
        for (const char* shop : {"B1", "B2", "B3"})
            for (const char* p : {"p1", "p2"})
                set(QStringLiteral("boutiques/%1/produits/%2").arg(shop, p), Map{{"stock", 1}});
    }

    static QStringList paths(const QuerySnapshot& s) {
        QStringList out;
        for (const auto& d : s.docs()) out << d.path();
        return out;
    }

    // Every page of size n, each after the last document of the one before.
    QStringList paged(const Query& q, int n) {
        // Each round derives its query from q afresh, so cursors do not pile up. Seven documents
        // by 2 take five reads, of 2, 2, 2, 1 and 0 documents, since an empty page is what
        // normally ends the loop.
        QStringList out;
        QuerySnapshot page = await(q.limit(n).get());
        // A cursor that did not move on would return the same page for ever; the guard stops after
        // 20 pages, and the surplus paths then fail the comparison.
        for (int guard = 0; guard < 20 && !page.empty(); ++guard) {
            out << paths(page);
            page = await(q.startAfter(page.docs().back()).limit(n).get());
        }
        return out;
    }
};

}  // namespace

TEST_P(LocalClientCursorTest, SnapshotCursorsFollowTheOrderTheResultsComeIn) {
    const auto c = db.collection("c");
    const auto snap = [&](const char* id) { return get(QStringLiteral("c/%1").arg(id)); };
    struct Case {
        const char* name;
        Query query;
        QStringList expected;
    };
    // Ascending by n the rows stand as f0, a1, b2, c2, d3, e5, g7. After b comes c with the same
    // n, so a cursor comparing n alone would skip c or repeat b. With n descending, the ids inside
    // a tie turn round too: after d come c, b, a. With neither filter nor order, the id alone
    // decides.
    const std::vector<Case> cases = {
        {"gt, start after a tie", c.where("n", Op::Gt, 0).startAfter(snap("b")), {"c/c", "c/d", "c/e", "c/g"}},
        {"gt, start at", c.where("n", Op::Gt, 0).startAt(snap("d")), {"c/d", "c/e", "c/g"}},
        {"ge, end before", c.where("n", Op::Ge, 2).endBefore(snap("d")), {"c/b", "c/c"}},
        {"ge, end at a tie", c.where("n", Op::Ge, 2).endAt(snap("b")), {"c/b"}},
        {"ne, start after", c.where("n", Op::Ne, 5).startAfter(snap("c")), {"c/d", "c/g"}},
        {"lt, start after", c.where("n", Op::Lt, 3).startAfter(snap("a")), {"c/b", "c/c"}},
        {"explicit order with range", c.where("n", Op::Gt, 0).orderBy("n", true).startAfter(snap("d")),
         {"c/c", "c/b", "c/a"}},
        {"order by id only", c.orderBy(kDocumentIdField).startAfter(snap("e")), {"c/f", "c/g"}},
        {"no order at all", c.startAfter(snap("e")), {"c/f", "c/g"}},
    };
    for (const auto& cs : cases) EXPECT_EQ(paths(await(cs.query.get())), cs.expected) << cs.name;
}

TEST_P(LocalClientCursorTest, PagingWithSnapshotCursorsReadsEveryDocumentOnce) {
    const auto c = db.collection("c");
    const auto group = db.collectionGroup("produits");
    struct Case {
        const char* name;
        Query query;
    };
    const std::vector<Case> cases = {
        {"range ordered only by its filter", c.where("n", Op::Gt, 0)},
        {"not-equal", c.where("n", Op::Ne, 5)},
        {"range with explicit order", c.where("n", Op::Ge, 1).orderBy("n")},
        {"collection group", group},
        {"collection group ordered by a tied field", group.orderBy("stock")},
        {"collection group by id", group.orderBy(kDocumentIdField, true)},
        {"collection group with a range", group.where("stock", Op::Ge, 1)},
    };
    for (const auto& cs : cases) {
        const QStringList all = paths(await(cs.query.get()));
        // An empty whole read would equal an empty paged one and prove nothing.
        ASSERT_FALSE(all.isEmpty()) << cs.name;
        // By 2, the range n > 0 reads a b, c d, e g: the first cut falls between b and c, which
        // tie on n. Those six results also end on a full page, so the next read has to come back
        // empty.
        for (int n : {1, 2, 4}) EXPECT_EQ(paged(cs.query, n), all) << cs.name << " by " << n;
    }
}

TEST_P(LocalClientCursorTest, TiesAfterADescendingOrderComeByDescendingId) {
    // The same ties through the single-field plan and through composite indexes whose order
    // field runs either way; every page size streams and stops at its limit.
    using M = CompositeIndex::Mode;
    client->addCompositeIndex(CompositeIndex{"up", {{"shop", M::Ascending}, {"n", M::Ascending}}, {}});
    client->addCompositeIndex(CompositeIndex{"down", {{"shop", M::Ascending}, {"n", M::Descending}}, {}});
    const std::vector<std::pair<const char*, int>> rows = {{"a", 1}, {"b", 2}, {"c", 2}, {"d", 2}, {"e", 3}, {"f", 3}};
    for (const char* coll : {"up", "down"})
        for (const auto& [id, n] : rows) set(QStringLiteral("%1/%2").arg(coll, id), Map{{"shop", "s"}, {"n", n}});
    struct Case {
        const char* name;
        Query query;
        QStringList expected;
    };
    const QStringList tiesDown = {"c/g", "c/e", "c/d", "c/c", "c/b", "c/a", "c/f"};
    const auto down = [](const char* coll) {
        QStringList out;
        for (const char* id : {"f", "e", "d", "c", "b", "a"}) out << QStringLiteral("%1/%2").arg(coll, id);
        return out;
    };
    const std::vector<Case> cases = {
        {"single field", db.collection("c").orderBy("n", true), tiesDown},
        {"single field with a range", db.collection("c").where("n", Op::Ge, 0).orderBy("n", true), tiesDown},
        {"ascending composite", db.collection("up").where("shop", Op::Eq, "s").orderBy("n", true), down("up")},
        {"descending composite", db.collection("down").where("shop", Op::Eq, "s").orderBy("n", true), down("down")},
    };
    for (const auto& cs : cases) {
        EXPECT_EQ(paths(await(cs.query.get())), cs.expected) << cs.name;
        // In the composite cases the three ids at n = 2 are cut at different places: pages of 2
        // split them between c and b, pages of 3 between d and c.
        for (int n : {1, 2, 3}) EXPECT_EQ(paged(cs.query, n), cs.expected) << cs.name << " by " << n;
        // The last page counted from the end holds the lowest ids of the last tie.
        EXPECT_EQ(paths(await(cs.query.limitToLast(2).get())), cs.expected.mid(cs.expected.size() - 2)) << cs.name;
    }
}

TEST_P(LocalClientCursorTest, AnImplicitInequalityOrderFollowsTheLastExplicitDirection) {
    // An inequality field not ordered explicitly comes after the explicit order, in its direction,
    // as the document id does; the index's own direction for that field does not matter.
#ifdef DORVIK_TEST_REMOTE
    GTEST_SKIP() << "the device's cache takes no index of the test's own";
#endif
    using M = CompositeIndex::Mode;
    for (const auto mode : {M::Ascending, M::Descending}) {
        const QString coll = mode == M::Ascending ? "kup" : "kdown";
        client->addCompositeIndex(CompositeIndex{coll, {{"n", M::Descending}, {"k", mode}}, {}});
        for (const auto& [id, n, k] : std::vector<std::tuple<const char*, int, int>>{
                 {"a", 1, 1}, {"b", 2, 1}, {"c", 2, 3}, {"d", 2, 2}, {"e", 2, 2}})
            set(QStringLiteral("%1/%2").arg(coll, id), Map{{"n", n}, {"k", k}});
        const Query q = db.collection(coll).where("n", Op::Ge, 0).where("k", Op::Ge, 0).orderBy("n", true);
        QStringList expected;
        // n, k and id all descend: n = 2 gives c with k 3, then e and d tied at k 2 with the
        // higher id first, then b with k 1; a with n = 1 comes last.
        for (const char* id : {"c", "e", "d", "b", "a"}) expected << QStringLiteral("%1/%2").arg(coll, id);
        EXPECT_EQ(paths(await(q.get())), expected) << coll.toStdString();
        for (int n : {1, 2, 3}) EXPECT_EQ(paged(q, n), expected) << coll.toStdString() << " by " << n;
    }
}

TEST_P(LocalClientCursorTest, GroupCursorsNameDocumentsByFullPath) {
    const auto group = db.collectionGroup("produits");
    // The id value of a group cursor is a whole document path, given as a string or as a
    // reference. After p1 of B2 come p2 of B2 and both products of B3.
    EXPECT_EQ(paths(await(group.startAfter(std::vector<Value>{Value("boutiques/B2/produits/p1")}).get())),
              (QStringList{"boutiques/B2/produits/p2", "boutiques/B3/produits/p1", "boutiques/B3/produits/p2"}));
    EXPECT_EQ(paths(await(group.endBefore(std::vector<Value>{Value::reference("boutiques/B1/produits/p2")}).get())),
              QStringList{"boutiques/B1/produits/p1"});
    // In the group p1 is the id of three documents, so it fixes no position and is refused, also
    // when it comes second, behind a value for stock.
    EXPECT_EQ(codeOf([&] { await(group.startAfter(std::vector<Value>{Value("p1")}).get()); }), Code::InvalidArgument);
    EXPECT_EQ(codeOf([&] { await(group.orderBy("stock").startAt(std::vector<Value>{Value(1), Value("p1")}).get()); }),
              Code::InvalidArgument);
    // A bare id still pages a single collection.
    EXPECT_EQ(paths(await(db.collection("c").startAfter(std::vector<Value>{Value("f")}).get())), QStringList{"c/g"});
}

DOCDB_ON_EVERY_ENGINE(LocalClientCursorTest);
