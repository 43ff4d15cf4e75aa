#pragma once

#include "docdb/value.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// The on-disk form of the local key-value store: JSON whose every value carries a tag, so that
// integers stay integers (also beyond 2^53), reals stay reals, maps keep their key order and
// timestamps, bytes and references come back as themselves.
//
//   {"format": "dorvik-kv", "version": 1, "entries": [[key, value], ...]}
//   value: null | true | false | ["i", "123"] | ["d", 1.5] | ["d", "nan"] | ["s", "text"]
//        | ["t", seconds, nanos] | ["y", base64] | ["r", path] | ["a", [value...]]
//        | ["m", [[key, value], ...]]
namespace platform::kvcodec {

using Entries = std::vector<std::pair<QString, docdb::Value>>;

QByteArray encode(const Entries& entries);
// Throws std::runtime_error when the bytes are not a store file of this format.
Entries decode(const QByteArray& bytes);

}  // namespace platform::kvcodec
