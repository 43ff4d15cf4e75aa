/*
 * Checks what decoding does with maps that are too wide or repeat a key, depending on where the
 * bytes come from. Wire and JSON input is held to the cap on keys at any depth, while stored bytes
 * are read whatever their width. A repeated key is refused on the wire, replaced by its last value
 * in JSON, and kept twice in a stored document.
 */
#include "docdb/json.h"
#include "docdb/types.h"
#include "docdb/value_codec.h"
#include "stored_bytes.h"

#include <gtest/gtest.h>

using namespace docdb;
using stored_bytes::codeOf;

namespace {

Map wideMap(int keys) {
    Map m;
    for (int i = 0; i < keys; ++i) m.appendUnique(QStringLiteral("k%1").arg(i), Value(i));
    return m;
}

}  // namespace

// What a request may hold in one map: the keys a document may have, each once. A stored
// document is read as it was written.
TEST(WideMapDecode, RequestMapsPastTheCapOrWithARepeatedKeyAreRefused) {
    const Map atCap = wideMap(codec::kMaxMapKeys);
    const Map pastCap = wideMap(codec::kMaxMapKeys + 1);
    // Built by appending, since insert would replace k1; the map really holds four entries, with
    // k1 as both 1 and "again".
    Map repeated = wideMap(3);
    repeated.appendUnique("k1", Value("again"));
    // The cap applies to each map by itself: one exactly at the cap is accepted inside a message
    // that has keys of its own.
    const Value envelope(Map{{"writes", Array{Value(Map{{"data", atCap}})}}});

    struct Case {
        const char* name;
        std::function<void()> decode;
        QString code;
    };
    const std::vector<Case> cases = {
        {"wire at the cap", [&] { EXPECT_EQ(codec::decodeWire(codec::encodeWire(Value(atCap))).toMap(), atCap); }, ""},
        {"wire map inside a message", [&] { codec::decodeWire(codec::encodeWire(envelope)); }, ""},
        {"wire past the cap", [&] { codec::decodeWire(codec::encodeWire(Value(pastCap))); }, Code::InvalidArgument},
        {"wire nested past the cap",
         [&] { codec::decodeWire(codec::encodeWire(Value(Map{{"m", pastCap}}))); }, Code::InvalidArgument},
        {"wire key given twice", [&] { codec::decodeWire(codec::encodeWire(Value(repeated))); }, Code::InvalidArgument},
        {"json at the cap", [&] { EXPECT_EQ(json::read(json::write(Value(atCap))).toMap(), atCap); }, ""},
        {"json past the cap", [&] { json::read(json::write(Value(Map{{"data", pastCap}}))); }, Code::InvalidArgument},
        {"stored past the cap", [&] { EXPECT_EQ(codec::decodeDocument(codec::encodeValue(Value(pastCap))).size(), pastCap.size()); }, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(codeOf(c.decode), c.code) << c.name;

    // A stored record holding a key twice still reads, its first value found.
    EXPECT_EQ(codec::decodeDocument(codec::encodeValue(Value(repeated))).value("k1"), Value(1));
}

TEST(WideMapDecode, JsonKeyGivenTwiceKeepsItsPlaceAndTakesTheLastValue) {
    QByteArray text = "{";
    for (int i = 0; i < 40; ++i) text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
    // The text names 42 members but 40 keys. "k3" must stay fourth with its new value, and "k39"
    // stays last because repeats add no entry.
    text += "\"k3\":\"last\",\"k0\":null}";
    const Map m = json::read(text).toMap();
    ASSERT_EQ(m.size(), 40);
    EXPECT_EQ(m.at(3).first, "k3");
    EXPECT_EQ(m.value("k3"), Value("last"));
    EXPECT_TRUE(m.contains("k0"));
    // A key whose value is null is contained in the map, yet has() does not count it.
    EXPECT_FALSE(m.has("k0"));
    EXPECT_EQ(m.at(39).first, "k39");
}
