/*
 * Checks a write, works out the document it leaves and checks that result for storage, all on maps
 * in memory. checkWrite looks at the write alone, applyWrite resolves its transforms, and
 * checkStorable takes the resolved document. The order matters: applyWrite looks for transforms in
 * maps only and so relies on checkWrite having refused those in arrays, while depth, field count
 * and timestamps can be judged only once merging is done. The same now is handed down to each
 * helper, so the server timestamps of one write are equal.
 */
#include "docdb/write_apply.h"

#include "docdb/doc_path.h"
#include "docdb/encoded_array.h"
#include "docdb/value_codec.h"

#include <algorithm>
#include <limits>

namespace docdb::apply {

namespace {

[[noreturn]] void invalid(const QString& message) { throw Error(Code::InvalidArgument, message); }

// insideArray stays true all the way down once an array is entered. In {a: [{b: increment}]} the
// transform's direct parent is a map, and it is still refused.
void checkNoTransformInArray(const Value& v, bool insideArray) {
    if (v.isTransform() && insideArray) invalid(QStringLiteral("Field values cannot be placed inside arrays"));
    if (v.isArray())
        for (const auto& e : v.toArray()) checkNoTransformInArray(e, true);
    if (v.isMap())
        for (const auto& [k, e] : v.toMap()) checkNoTransformInArray(e, insideArray);
}

// allowDelete is passed down unchanged, so a field delete in a nested map follows the same rule as
// one at the top.
void checkTree(const Map& m, bool allowDelete) {
    for (const auto& [k, v] : m) {
        if (k.isEmpty()) invalid(QStringLiteral("Field names cannot be empty"));
        checkNoTransformInArray(v, false);
        if (v.isTransform() && v.toTransform().kind == Transform::Kind::Delete && !allowDelete)
            invalid(QStringLiteral("Field delete is only allowed in update and merge-set, at \"%1\"").arg(k));
        if (v.isMap()) checkTree(v.toMap(), allowDelete);
    }
}

// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z.
constexpr qint64 kMinSeconds = -62135596800LL;
constexpr qint64 kMaxSeconds = 253402300799LL;

// The size is clamped before it is narrowed to int: three billion keys add 20,001, which already
// passes the limit. As a total above 20,000 throws, the sum cannot overflow on a later call.
void countFields(const QString& path, qsizetype more, int* fields) {
    *fields += int(std::min<qsizetype>(more, codec::kMaxFields + 1));
    if (*fields > codec::kMaxFields)
        invalid(QStringLiteral("Document %1 holds more than %2 fields, those of its maps counted").arg(path).arg(codec::kMaxFields));
}

// field: the top-level field, to name in the message. fields counts the keys of the maps a
// field path reaches (not those inside arrays).
void checkStorableValue(const QString& path, const QString& field, const Value& v, int depth, int* fields) {
    // A field's own value is at depth 1, so depth 100 passes and 101 is refused. Testing before
    // going down also bounds the recursion.
    if (depth > codec::kMaxDepth)
        invalid(QStringLiteral("Document %1: values nest deeper than %2 levels in \"%3\"")
                    .arg(path)
                    .arg(codec::kMaxDepth)
                    .arg(field));
    switch (v.type()) {
    case Value::Type::Timestamp: {
        const Timestamp t = v.toTimestamp();
        if (t.nanoseconds < 0 || t.nanoseconds > 999999999 || t.seconds < kMinSeconds || t.seconds > kMaxSeconds)
            invalid(QStringLiteral("Document %1: timestamp out of range in \"%2\" (%3 s, %4 ns)")
                        .arg(path, field)
                        .arg(t.seconds)
                        .arg(t.nanoseconds));
        break;
    }
    case Value::Type::Array:
        // An array read from a stored document and left as it was is checked in its bytes: a
        // product's increment does not build its search prefixes for this. One that fails is
        // built, and the check below says what fails.
        if (const detail::EncodedArray* kept = v.encodedArray();
            kept && codec::encodedWithin(kept->bytes(), depth, codec::kMaxDepth, kMinSeconds, kMaxSeconds))
            break;
        // The null counter holds for the whole subtree: maps inside the array add no fields, but
        // their depth and timestamps are still checked.
        for (const auto& e : v.toArray()) checkStorableValue(path, field, e, depth + 1, nullptr);
        break;
    case Value::Type::Map:
        if (fields) countFields(path, v.toMap().size(), fields);
        for (const auto& [k, e] : v.toMap()) checkStorableValue(path, field, e, depth + 1, fields);
        break;
    default: break;
    }
}

// A missing or non-numeric previous value counts as nothing to add to: incrementing a text by 5
// stores 5.
Value increment(const Transform& t, const Value* previous) {
    if (!previous || !previous->isNumber())
        return t.incrementIsInt ? Value(t.intAmount) : Value(t.realAmount);
    if (previous->isInt() && t.incrementIsInt) {
        qint64 out = 0;
        // Integers saturate instead of wrapping: the largest qint64 plus 1 stays the largest. A
        // sum can only overflow towards the sign of the amount, which is why that sign picks the
        // limit.
        if (__builtin_add_overflow(previous->toInt(), t.intAmount, &out))
            out = t.intAmount > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return Value(out);
    }
    // One real operand makes the result real: 2 plus 0.5 gives 2.5, and 1.5 plus the integer 2
    // gives 3.5.
    const double amount = t.incrementIsInt ? double(t.intAmount) : t.realAmount;
    return Value(previous->toDouble() + amount);
}

bool containsValue(const Array& a, const Value& v) {
    for (const auto& e : a)
        if (e == v) return true;
    return false;
}

// Transforms stand in maps only (checkWrite refuses them in arrays).
bool holdsTransform(const Map& data) {
    for (const auto& [k, v] : data)
        if (v.isTransform() || (v.isMap() && holdsTransform(v.toMap()))) return true;
    return false;
}

// Builds a new map: plain values replace, field values resolve against the same path in base.
Map resolveAll(const Map& data, const Map* base, const Timestamp& now) {
    // Nothing to resolve (an order's set): the same map, without building it key by key.
    if (!holdsTransform(data)) return data;
    Map out;
    for (const auto& [k, v] : data) {
        const Value* prev = base ? base->find(k) : nullptr;
        if (v.isTransform()) {
            // A field delete resolves to nothing, and the key is then simply left out of the new
            // map.
            if (auto r = resolveTransform(v.toTransform(), prev, now)) out.insert(k, std::move(*r));
        } else if (v.isMap()) {
            out.insert(k, Value(resolveAll(v.toMap(), prev && prev->isMap() ? &prev->toMap() : nullptr, now)));
        } else {
            out.insert(k, v);
        }
    }
    return out;
}

// Deep merge of data into target, in place.
void mergeInto(Map& target, const Map& data, const Timestamp& now) {
    // Keys that data does not name survive at each map level: {a: {x: 1}} merged into {a: {y: 2},
    // b: 3} keeps y and b and adds x. An empty map in data therefore leaves a stored map as it is.
    for (const auto& [k, v] : data) {
        Value* prev = target.find(k);
        if (v.isTransform()) {
            // Resolved before the insert, because prev points into target and the insert replaces
            // what it points at.
            auto r = resolveTransform(v.toTransform(), prev, now);
            if (r) target.insert(k, std::move(*r));
            else target.remove(k);
        } else if (v.isMap()) {
            // A stored value that is not a map gives way to an empty one. The entry is then looked
            // up again, since prev may be null or refer to the value just replaced.
            if (!prev || !prev->isMap()) target.insert(k, Value(Map{}));
            mergeInto(target.find(k)->mapRef(), v.toMap(), now);
        } else {
            target.insert(k, v);
        }
    }
}

// Sets (or removes, for a field delete) the value at a field path, making the maps on the way.
void setAtPath(Map& target, const QStringList& segs, qsizetype i, const Value& v, const Timestamp& now) {
    // Needs at least one segment; i is the position in segs that target stands for.
    const QString& key = segs[i];
    Value* prev = target.find(key);
    if (i + 1 == segs.size()) {
        if (v.isTransform()) {
            auto r = resolveTransform(v.toTransform(), prev, now);
            if (r) target.insert(key, std::move(*r));
            else target.remove(key);
        } else if (v.isMap()) {
            // A map at the end of a path replaces the stored one instead of merging: setting a to
            // {x: 1} over {a: {y: 2}} leaves {a: {x: 1}}. Transforms inside it start from nothing.
            target.insert(key, Value(resolveAll(v.toMap(), nullptr, now)));
        } else {
            target.insert(key, v);
        }
        return;
    }
    if (!prev || !prev->isMap()) {
        // Deleting below something that is not there leaves the document as it is.
        if (v.isTransform() && v.toTransform().kind == Transform::Kind::Delete) return;
        // A value in the way is overwritten: setting b below a in {a: 5} turns a into a map
        // holding b.
        target.insert(key, Value(Map{}));
        prev = target.find(key);
    }
    setAtPath(prev->mapRef(), segs, i + 1, v, now);
}

}  // namespace

std::optional<Value> resolveTransform(const Transform& t, const Value* previous, const Timestamp& now) {
    switch (t.kind) {
    case Transform::Kind::ServerTimestamp: return Value(now);
    case Transform::Kind::Increment: return increment(t, previous);
    case Transform::Kind::ArrayUnion: {
        // A cash session's list of orders grows by one id a sale: not built to add it.
        if (previous && t.elements)
            if (auto kept = codec::unionEncoded(*previous, *t.elements)) return kept;
        // The general way, when unionEncoded gives no result. Elements are tested against the
        // growing list, so [1, 2] united with [2, 3, 3] gives [1, 2, 3]. A previous value that is
        // not an array counts as empty.
        Array out = previous && previous->isArray() ? previous->toArray() : Array{};
        if (t.elements)
            for (const auto& e : *t.elements)
                if (!containsValue(out, e)) out.push_back(e);
        return Value(std::move(out));
    }
    case Transform::Kind::ArrayRemove: {
        Array out;
        // Equal copies all go: [1, 2, 1] without 1 gives [2]. A missing or non-array value becomes
        // an empty array.
        if (previous && previous->isArray())
            for (const auto& e : previous->toArray())
                if (!t.elements || !containsValue(*t.elements, e)) out.push_back(e);
        return Value(std::move(out));
    }
    case Transform::Kind::Delete: return std::nullopt;
    }
    return std::nullopt;
}

// The top-level keys are counted here and those of nested maps on the way down: {a: {b: 1, c: 2}}
// makes three fields.
void checkStorable(const QString& path, const Map& document) {
    int fields = 0;
    countFields(path, document.size(), &fields);
    for (const auto& [k, v] : document) checkStorableValue(path, k, v, 1, &fields);
}

void checkWrite(const Write& write) {
    // Called for its check alone; the result is dropped.
    paths::parseDocument(write.path);
    switch (write.kind) {
    case Write::Kind::Delete: return;
    case Write::Kind::Create: checkTree(write.data, false); return;
    case Write::Kind::Set:
        // Both merge forms keep stored fields, so a field delete has something to remove there.
        checkTree(write.data, write.options.merge || write.options.mergeFields.has_value());
        if (write.options.mergeFields)
            for (const auto& f : *write.options.mergeFields) paths::splitField(f);
        return;
    case Write::Kind::Update:
        // Keys are field paths here, so they are split instead of going through checkTree. A
        // delete may be the value of a path itself, but not stand inside a map value, since that
        // map replaces the stored one whole.
        for (const auto& [k, v] : write.data) {
            paths::splitField(k);
            checkNoTransformInArray(v, false);
            if (v.isMap()) checkTree(v.toMap(), false);
        }
        return;
    }
}

std::optional<Map> applyWrite(const Write& write, const std::optional<Map>& current, const Timestamp& now) {
    switch (write.kind) {
    case Write::Kind::Delete: return std::nullopt;
    case Write::Kind::Create:
        if (current)
            throw Error(Code::AlreadyExists, QStringLiteral("The document already exists: %1").arg(write.path));
        // With no base, an increment by 5 stores 5 and an array union starts from an empty list;
        // the plain set below does the same.
        return resolveAll(write.data, nullptr, now);
    case Write::Kind::Set: {
        // Listed fields take precedence over the merge flag, and data outside the listed paths is
        // ignored.
        if (write.options.mergeFields) {
            Map out = current.value_or(Map{});
            for (const auto& f : *write.options.mergeFields) {
                const QStringList segs = paths::splitField(f);
                const Value* v = write.data.findPath(segs);
                if (!v) invalid(QStringLiteral("Merge field \"%1\" is not in the data").arg(f));
                setAtPath(out, segs, 0, *v, now);
            }
            return out;
        }
        if (write.options.merge) {
            Map out = current.value_or(Map{});
            mergeInto(out, write.data, now);
            return out;
        }
        return resolveAll(write.data, nullptr, now);
    }
    case Write::Kind::Update: {
        if (!current)
            throw Error(Code::NotFound, QStringLiteral("No document to update: %1").arg(write.path));
        // Works on a copy, so current stays unchanged if a later path throws. Paths apply in the
        // order of data, each seeing the result of those before it.
        Map out = *current;
        for (const auto& [k, v] : write.data) setAtPath(out, paths::splitField(k), 0, v, now);
        return out;
    }
    }
    return std::nullopt;
}

}  // namespace docdb::apply
