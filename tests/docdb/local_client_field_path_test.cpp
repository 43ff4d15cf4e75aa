/*
 * Proves that a field path and its text form lead to the same field, so that a key holding a dot
 * is never taken for a nested field. The first test works on paths alone, from segments to text
 * and back. The other two go through the fixture's helpers to write documents, then reach the same
 * key by query, update, merge and listener. A plain string given as a field is read as path text:
 * a.b means b inside the map a, and the backquoted form means one key.
 */
#include "local_client_fixture.h"

#include "docdb/doc_path.h"

using namespace docdb;
using Op = Filter::Op;

TEST(FieldPathText, QuotesOnlyTheSegmentsThatNeedIt) {
    struct Case {
        FieldPath path;
        QString text;
    };
    // A dot, a backquote or a backslash forces quotes, and the last two are also escaped inside
    // them; a space or an accented letter does not.
    const std::vector<Case> cases = {
        {FieldPath{"categorie", "boutique", "id"}, "categorie.boutique.id"},
        {FieldPath{"a.b"}, "`a.b`"},
        {FieldPath{"prix", "1.5"}, "prix.`1.5`"},
        {FieldPath{"a`b"}, "`a\\`b`"},
        {FieldPath{"c:\\x"}, "`c:\\\\x`"},
        {FieldPath{"nom complet", "é"}, "nom complet.é"},
        {FieldPath::documentId(), kDocumentIdField},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path.toString(), c.text);
        // The document id path is compared as text only and is not split back into segments.
        if (c.text != kDocumentIdField) {
            EXPECT_EQ(paths::splitField(c.text), c.path.segments()) << c.text.toStdString();
        }
    }
    // Refused are empty segments, quoted or not, a quote left open, and quoted text that is only
    // part of its segment.
    for (const char* bad : {"", "a..b", ".a", "a.", "`a", "`a`b", "a.``", "``", "x`a`"}) {
        QStringList out;
        EXPECT_FALSE(paths::parseField(QString::fromUtf8(bad), &out)) << bad;
    }
}

TEST_P(LocalClientTest, AKeyHoldingADotIsReachableInQueriesAndUpdates) {
    const FieldPath literal{"a.b"};
    set("c/literal", Map{{"a.b", 1}, {"n", 1}});
    set("c/nested", Map{{"a", Map{{"b", 1}}}, {"n", 2}});
    set("c/both", Map{{"a.b", 3}, {"a", Map{{"b", 3}}}, {"n", 3}});
    const auto c = db.collection("c");
    struct Case {
        const char* name;
        Query query;
        std::vector<QString> expected;
    };
    // c/nested has no literal key, so ordering by that key leaves it out. The range comes back by
    // value, 1 then 3, while the in filter comes back by id, both before literal.
    const std::vector<Case> cases = {
        {"literal key by segments", c.where(literal, Op::Eq, 1), {"literal"}},
        {"literal key by quoted text", c.where("`a.b`", Op::Eq, 1), {"literal"}},
        {"dotted text is the nested field", c.where("a.b", Op::Eq, 1), {"nested"}},
        {"quoting plain segments changes nothing", c.where("`a`.b", Op::Eq, 1), {"nested"}},
        {"range on the literal key", c.where(literal, Op::Ge, 1), {"literal", "both"}},
        {"ordered by the literal key", c.orderBy(literal, true), {"both", "literal"}},
        {"in on the literal key", c.where(literal, Op::In, Array{1, 3}), {"both", "literal"}},
        {"limited and ordered", c.orderBy(literal).limit(1), {"literal"}},
    };
    for (const auto& cs : cases) EXPECT_EQ(ids(cs.query), cs.expected) << cs.name;

    // Keys of an update are path text, hence toString(): a bare a.b would write into a map. Keys
    // given to set are literal, so the merge further down quotes the path in its field list but
    // not in its data.
    update("c/literal", Map{{literal.toString(), 5}});
    EXPECT_EQ(get("c/literal").data(), (Map{{"a.b", 5}, {"n", 1}})) << "no map \"a\" made";
    EXPECT_EQ(get("c/literal").get(literal), Value(5));
    EXPECT_EQ(ids(c.where(literal, Op::Eq, 5)), std::vector<QString>{"literal"});
    EXPECT_TRUE(ids(c.where(literal, Op::Eq, 1)).empty()) << "the old index row went with the old value";

    set("c/nested", Map{{"a.b", 7}}, SetOptions{true, QStringList{literal.toString()}});
    EXPECT_EQ(get("c/nested").get(literal), Value(7));
    EXPECT_EQ(get("c/nested").get("a.b"), Value(1));

    update("c/both", Map{{literal.toString(), FieldValue::deleteField()}});
    EXPECT_EQ(get("c/both").data().keys(), QStringList({"a", "n"}));

    EXPECT_EQ(codeOf([&] { ids(c.where("`a.b", Op::Eq, 1)); }), Code::InvalidArgument);
    EXPECT_EQ(codeOf([&] { update("c/literal", Map{{"a..b", 1}}); }), Code::InvalidArgument);
}

TEST_P(LocalClientTest, ListenersSeeChangesToAKeyHoldingADot) {
    set("c/x", Map{{"a.b", 1}});
    std::vector<qint64> seen;
    auto reg = db.collection("c").where(FieldPath{"a.b"}, Op::Eq, 2).addSnapshotListener(
        [&](const QuerySnapshot& s) { seen.push_back(s.size()); });
    // Delivers the first, empty result before the write; seen then holds 0 followed by 1.
    drain();
    update("c/x", Map{{"`a.b`", 2}});
    drain();
    reg.remove();
    EXPECT_EQ(seen, (std::vector<qint64>{0, 1}));
}
