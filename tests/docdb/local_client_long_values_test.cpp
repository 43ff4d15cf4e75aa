/*
 * Stores texts from 2 KB up to nearly the largest document and checks that filters, orders,
 * cursors and a composite index answer by the whole value, not by a shared prefix. For each size,
 * fill() writes five documents under the same ids, three of them alike up to the last letter, and
 * the test then runs one table of queries over them. fill() has to come first, as it also sets
 * texts and tagged, from which the expected results are built.
 */
#include "local_client_fixture.h"

#include "docdb/value_codec.h"

using namespace docdb;
using Op = Filter::Op;

namespace {

// Letters no compression shrinks, the same on every run.
QString noise(qsizetype n, quint32 seed) {
    QString out(n, QLatin1Char(' '));
    for (qsizetype i = 0; i < n; ++i) {
        // The unsigned product wraps by definition, so every platform gives the same text. The
        // letter comes from the upper 16 bits, because the low bits of such a generator repeat
        // after a few steps.
        seed = seed * 1664525u + 1013904223u;
        out[i] = QLatin1Char(char('a' + (seed >> 16) % 26));
    }
    return out;
}

struct Size {
    const char* name;
    qsizetype chars;
};

class LocalClientLongValuesTest : public LocalClientTest {
protected:
    // lo < mid < hi share everything but their last letter, well past the indexed prefix;
    // "A" sorts before them and "zzz" after. The array repeats the text where both fit.
    void fill(qsizetype chars) {
        // The text is stored twice when tagged, so it must be under half the bound: 10 KB passes,
        // and the largest size gets an empty array instead.
        tagged = chars < codec::kMaxDocumentBytes / 2;
        // The parts add up to chars: for 2048 that is 1 for the m, 2046 of noise and 1 for the
        // last letter.
        const QString common = QStringLiteral("m") + noise(chars - 2, quint32(chars));
        for (const char* id : {"lo", "mid", "hi"}) {
            const QString text = common + QLatin1Char(id[0] == 'l' ? 'a' : id[0] == 'm' ? 'b' : 'c');
            texts[QString::fromLatin1(id)] = text;
            set(QStringLiteral("notes/%1").arg(id),
                Map{{"shop", "s"}, {"text", text}, {"tags", tagged ? Array{Value(text)} : Array{}}});
        }
        for (const char* t : {"A", "zzz"}) {
            texts[QString::fromLatin1(t)] = QString::fromLatin1(t);
            set(QStringLiteral("notes/%1").arg(t), Map{{"shop", "s"}, {"text", t}, {"tags", Array{Value(t)}}});
        }
    }
    QHash<QString, QString> texts;
    bool tagged = false;
};

}  // namespace

TEST_P(LocalClientLongValuesTest, LongTextsAreStoredAndAnsweredAlikeOnEveryEngine) {
    client->addCompositeIndex(CompositeIndex{"notes", {{"shop", CompositeIndex::Mode::Ascending},
                                                       {"text", CompositeIndex::Mode::Ascending}}, {}});
    // The largest text leaves room for the rest of its document within the 1 MiB bound.
    const std::vector<Size> sizes = {{"2 KB", 2048}, {"10 KB", 10 * 1024}, {"1 MiB", codec::kMaxDocumentBytes - 64}};
    const auto notes = db.collection("notes");
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        fill(size.chars);
        const QString mid = texts["mid"];
        EXPECT_EQ(get("notes/mid").get("text"), Value(mid));
        struct Case {
            const char* name;
            Query query;
            std::vector<QString> expected;
        };
        // Expected ids are in result order. Ranges on text come sorted by text, but an In without
        // an order comes by id, hence hi before lo.
        const std::vector<Case> cases = {
            {"equal", notes.where("text", Op::Eq, mid), {"mid"}},
            {"greater", notes.where("text", Op::Gt, mid), {"hi", "zzz"}},
            {"at most", notes.where("text", Op::Le, mid), {"A", "lo", "mid"}},
            {"in", notes.where("text", Op::In, Array{Value(texts["lo"]), Value(texts["hi"])}), {"hi", "lo"}},
            {"array contains", notes.where("tags", Op::ArrayContains, mid), tagged ? std::vector<QString>{"mid"} : std::vector<QString>{}},
            {"first by order", notes.orderBy("text").limit(3), {"A", "lo", "mid"}},
            {"last by order", notes.orderBy("text", true).limit(3), {"zzz", "hi", "mid"}},
            {"after a long cursor", notes.orderBy("text").startAfter(get("notes/lo")).limit(2), {"mid", "hi"}},
            {"before a long bound", notes.where("text", Op::Lt, texts["hi"]).orderBy("text", true).limit(2),
             {"mid", "lo"}},
            {"composite range", notes.where("shop", Op::Eq, "s").where("text", Op::Ge, mid).orderBy("text").limit(2),
             {"mid", "hi"}},
            {"composite equality", notes.where("shop", Op::Eq, "s").where("text", Op::Eq, texts["hi"]), {"hi"}},
        };
        for (const auto& c : cases) EXPECT_EQ(ids(c.query), c.expected) << c.name;
        // A changed long value leaves no row behind under its old one.
        update("notes/mid", Map{{"text", "short"}, {"tags", Array{}}});
        EXPECT_TRUE(ids(notes.where("text", Op::Eq, mid)).empty());
        EXPECT_TRUE(ids(notes.where("tags", Op::ArrayContains, mid)).empty());
    }
}

DOCDB_ON_EVERY_ENGINE(LocalClientLongValuesTest);
