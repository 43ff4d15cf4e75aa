/*
 * Compares query results from the client with a plain reference evaluation, on a data set sized so
 * that limited queries are answered by walking an index. SetUp() stores 420 generated documents in
 * one batch; each case then goes through run(), which asks the client, and reference(), which
 * reads the stored documents back one by one and hands them to eval::run. Because the reference
 * reads the store, it stays valid after a test has changed documents. Paths are compared in order,
 * so a wrong tie-break fails as well as a missing document.
 */
#include "local_client_fixture.h"

#include "docdb/query_eval.h"

using namespace docdb;

namespace {

// Large enough that an equality matches more documents than the planner loads whole, so that
// limited queries stream from an index: few distinct stock values (many ties at the limit),
// documents without the shop or the stock, and stock values of other kinds.
Map produit(int i) {
    // 37 and 101 share no factor, so consecutive i give scattered names, and padding to three
    // digits makes text order equal number order.
    Map m{{"nom", QStringLiteral("n%1").arg((i * 37) % 101, 3, 10, QLatin1Char('0'))}, {"rang", i % 7}};
    if (i % 11 != 0) m.insert("categorie", Map{{"boutique", Map{{"id", i % 2 ? "B1" : "B2"}}}});
    // The first match wins: multiples of 13 get a text, other multiples of 17 a real number of
    // 2.0, 2.5 or 3.0, other multiples of 19 no stock, and the rest 0 to 5. For i = 34, 34 % 3 is
    // 1, which gives 2.5.
    if (i % 13 == 0) m.insert("stock", "beaucoup");
    else if (i % 17 == 0) m.insert("stock", 2.0 + 0.5 * (i % 3));
    else if (i % 19 != 0) m.insert("stock", i % 6);
    Array terms{"c"};
    if (i % 3 == 0) terms.push_back("co");
    m.insert("search_terme", terms);
    return m;
}

constexpr int kCount = 420;

Filter pf(const char* field, Filter::Op op, Value v) { return Filter{QString::fromUtf8(field), op, std::move(v)}; }

class LocalClientPlanTest : public LocalClientTest {
protected:
    void SetUp() override {
        auto batch = db.batch();
        for (int i = 0; i < kCount; ++i) batch.set(db.doc(QStringLiteral("produits/p%1").arg(i, 3, 10, QLatin1Char('0'))), produit(i));
        await(batch.commit());
    }

    std::vector<QString> run(const QuerySpec& spec) {
        std::vector<QString> out;
        const QuerySnapshot snap = await(client->getQuery(spec, Source::Default));
        for (const auto& d : snap.docs()) out.push_back(d.path());
        return out;
    }

    // The reference evaluation over what is stored, read back one document at a time.
    std::vector<QString> reference(const QuerySpec& spec) {
        std::vector<DocumentSnapshot> all;
        for (int i = 0; i < kCount; ++i) all.push_back(get(QStringLiteral("produits/p%1").arg(i, 3, 10, QLatin1Char('0'))));
        std::vector<QString> out;
        for (const auto& d : eval::run(spec, all)) out.push_back(d.path());
        return out;
    }

    void expectAllMatchReference(const std::vector<std::pair<const char*, QuerySpec>>& cases) {
        for (const auto& [name, spec] : cases) {
            const auto want = reference(spec);
            EXPECT_EQ(run(spec), want) << name;
            if (spec.limit) {
                EXPECT_LE(qint64(want.size()), *spec.limit) << name;
            }
        }
    }
};

QuerySpec planProduits(std::vector<Filter> filters, std::vector<OrderBy> order, std::optional<qint64> limit,
                   bool toLast = false) {
    QuerySpec q;
    q.collectionPath = "produits";
    q.filters = std::move(filters);
    q.orderBy = std::move(order);
    q.limit = limit;
    q.limitToLast = toLast;
    return q;
}

}  // namespace

TEST_P(LocalClientPlanTest, StreamedRangeQueriesMatchTheReferenceEvaluation) {
    using Op = Filter::Op;
    const Filter shop = pf("categorie.boutique.id", Op::Eq, "B1");
    const Filter le = pf("stock", Op::Le, 4), gt = pf("stock", Op::Gt, 0);
    const OrderBy asc{"stock", false}, desc{"stock", true}, nom{"nom", false}, rangDesc{"rang", true};
    // Shop B1 takes odd i, so its integer stocks are 1, 3 and 5. Far more than 20 of its documents
    // have stock 1, so the ascending limits of 7 and 20 both cut inside a run of equals and the id
    // decides which come through.
    std::vector<std::pair<const char*, QuerySpec>> cases = {
        {"eq and range by stock", planProduits({shop, le, gt}, {asc}, 20)},
        {"limit inside a run of ties", planProduits({shop, le, gt}, {asc}, 7)},
        {"descending", planProduits({shop, le, gt}, {desc}, 20)},
        {"limit to last", planProduits({shop, le, gt}, {asc}, 9, true)},
        {"limit to last descending", planProduits({shop, le, gt}, {desc}, 9, true)},
        {"ties broken by a second order", planProduits({shop, le, gt}, {asc, nom}, 11)},
        {"ties broken by a second order descending", planProduits({shop, le, gt}, {desc, rangDesc}, 11)},
        {"with array contains", planProduits({shop, pf("search_terme", Op::ArrayContains, "co"), le, gt}, {asc}, 10)},
        {"real values in the range", planProduits({shop, pf("stock", Op::Ge, 2.5), pf("stock", Op::Lt, 3)}, {asc}, 5)},
        {"order without a range", planProduits({shop}, {desc}, 15)},
        {"implied order by the range", planProduits({shop, gt}, {}, 12)},
        {"eq on a field some lack", planProduits({shop, pf("nom", Op::Eq, "n010")}, {}, 3)},
        {"order on a field some lack", planProduits({pf("search_terme", Op::ArrayContains, "c")}, {asc}, 30)},
        {"more than there is", planProduits({shop, le, gt}, {asc}, 1000)},
        {"by id", planProduits({shop, pf("search_terme", Op::ArrayContains, "co")}, {}, 20)},
        {"by id descending", planProduits({shop}, {OrderBy{"__name__", true}}, 20)},
    };
    auto withCursor = [](QuerySpec q, std::vector<Value> values, bool start, bool inclusive) {
        (start ? q.startAt : q.endAt) = Cursor{std::move(values), inclusive};
        return q;
    };
    // The second value is a document id that settles the tie. Among the B1 stocks of 2.0, p051
    // lies before the cursor and p153 after it, so the page begins at p153; p101 itself need not
    // hold that stock.
    cases.push_back({"start after a tie", withCursor(planProduits({shop, le, gt}, {asc}, 8), {Value(2), Value("p101")}, true, false)});
    cases.push_back({"start at a value", withCursor(planProduits({shop, le, gt}, {desc}, 8), {Value(3)}, true, true)});
    cases.push_back({"end before a value", withCursor(planProduits({shop, le, gt}, {asc}, 50), {Value(3)}, false, false)});
    expectAllMatchReference(cases);
    // Two equal empty lists would match too, so one size is pinned to show that the limit is
    // filled.
    EXPECT_EQ(run(cases[0].second).size(), 20u);
}

TEST_P(LocalClientPlanTest, IndexStaysRightThroughPartialUpdates) {
    using Op = Filter::Op;
    auto batch = db.batch();
    for (int i = 0; i < kCount; i += 5) {
        const QString path = QStringLiteral("produits/p%1").arg(i, 3, 10, QLatin1Char('0'));
        // Of the 84 multiples of 5 below 420, each remainder of 4 gets 21: i = 0 is incremented, 5
        // gains terms, 10 changes shop, 15 is set, and 20 starts again.
        switch (i % 4) {
        case 0: batch.update(db.doc(path), Map{{"stock", FieldValue::increment(qint64(3))}}); break;
        case 1: batch.update(db.doc(path), Map{{"search_terme", FieldValue::arrayUnion(Array{"co", "cz"})}}); break;
        case 2: batch.update(db.doc(path), Map{{"categorie.boutique.id", "B3"}, {"rang", FieldValue::deleteField()}}); break;
        default: batch.set(db.doc(path), Map{{"stock", 1}, {"a.b", 2}, {"a", Map{{"b", 2}}}}, SetOptions{true, {}}); break;
        }
    }
    await(batch.commit());
    // A literal dotted key and the nested path it spells give the same index field; changing the
    // literal one must not drop the row of the nested one.
    set("produits/p015", Map{{"a.b", 7}}, SetOptions{true, {}});
    // The checks at the end pick cases by position, 2 for the added term and 7 for the nested
    // path, so a new case belongs at the end.
    const std::vector<std::pair<const char*, QuerySpec>> cases = {
        {"incremented stock", planProduits({pf("stock", Op::Ge, 6)}, {OrderBy{"stock", false}}, 40)},
        {"unchanged stock", planProduits({pf("stock", Op::Eq, 2)}, {}, {})},
        {"added term", planProduits({pf("search_terme", Op::ArrayContains, "cz")}, {}, {})},
        {"kept term", planProduits({pf("search_terme", Op::ArrayContains, "co")}, {}, {})},
        {"moved shop", planProduits({pf("categorie.boutique.id", Op::Eq, "B3")}, {}, {})},
        {"old shop", planProduits({pf("categorie.boutique.id", Op::Eq, "B2")}, {}, {})},
        {"deleted field", planProduits({pf("rang", Op::Eq, 0)}, {}, {})},
        {"nested beside a dotted key", planProduits({pf("a.b", Op::Eq, 2)}, {}, {})},
    };
    expectAllMatchReference(cases);
    // All 21 documents from the default branch still match, p015 among them, though its literal
    // a.b is now 7.
    EXPECT_EQ(run(cases[7].second).size(), 21u);
    EXPECT_FALSE(run(cases[2].second).empty());
}

DOCDB_ON_EVERY_ENGINE(LocalClientPlanTest);
