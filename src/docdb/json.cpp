/*
 * Turns values into JSON text and back. Writing walks the value recursively and appends to one
 * byte array; reading is a recursive descent over the bytes with a single position, and it throws
 * an Error at the first thing it cannot accept. The round trip keeps integers apart from reals,
 * but not every kind survives: bytes and references come back as strings, and transforms and
 * non-finite reals as null.
 */
#include "docdb/json.h"

#include "docdb/types.h"
#include "docdb/value_codec.h"

#include <cmath>

namespace docdb::json {

namespace {

// JSON wants four hex digits, so 1f is padded to 001f.
void escapeUnit(QByteArray& out, char16_t u) {
    out += "\\u";
    out += QByteArray::number(uint(u), 16).rightJustified(4, '0');
}

// Runs of plain text are converted to UTF-8 whole, so that a surrogate pair becomes the one
// character it encodes; a lone surrogate has no UTF-8 form and goes out as its escape.
void writeString(QByteArray& out, const QString& s) {
    out += '"';
    const QChar* data = s.constData();
    const qsizetype n = s.size();
    qsizetype runStart = 0;
    // Writes the plain text since the last escape. For a"b the quote at index 1 flushes a and
    // moves runStart to 2, and the final flush writes b.
    const auto flush = [&](qsizetype end) {
        if (end > runStart) out += QStringView(data + runStart, end - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = data[i].unicode();
        const char* escape = nullptr;
        switch (u) {
        case '"': escape = "\\\""; break;
        case '\\': escape = "\\\\"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        case '\t': escape = "\\t"; break;
        case '\b': escape = "\\b"; break;
        case '\f': escape = "\\f"; break;
        default: break;
        }
        if (escape) {
            flush(i);
            out += escape;
            runStart = i + 1;
        } else if (u < 0x20) {
            flush(i);
            escapeUnit(out, u);
            runStart = i + 1;
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(data[i + 1].unicode())) {
            ++i;  // the pair stays in the run
        } else if (QChar::isSurrogate(u)) {
            flush(i);
            escapeUnit(out, u);
            runStart = i + 1;
        }
    }
    flush(n);
    out += '"';
}

// Appends to out rather than returning pieces, so nested values are not copied at each level.
void writeValue(QByteArray& out, const Value& v) {
    switch (v.type()) {
    case Value::Type::Null:
    case Value::Type::Transform: out += "null"; break;
    case Value::Type::Bool: out += v.toBool() ? "true" : "false"; break;
    case Value::Type::Int: out += QByteArray::number(v.toInt()); break;
    case Value::Type::Double: {
        // JSON has no NaN or infinity, so these become null and lose their kind.
        const double d = v.toDouble();
        if (!std::isfinite(d)) {
            out += "null";
            break;
        }
        // Seventeen significant digits bring any double back exactly, at the price of longer text:
        // 0.1 is written as 0.10000000000000001. A whole number such as 2 comes out without a
        // point and gets its .0 below, while 1e+20 is left alone.
        QByteArray n = QByteArray::number(d, 'g', 17);
        // Keep the real kind visible so that it reads back as a real.
        if (!n.contains('.') && !n.contains('e') && !n.contains('n') && !n.contains('i')) n += ".0";
        out += n;
        break;
    }
    // An object of two integers, the shape that parseObject tests for.
    case Value::Type::Timestamp:
        out += "{\"_seconds\":" + QByteArray::number(v.toTimestamp().seconds) +
               ",\"_nanoseconds\":" + QByteArray::number(v.toTimestamp().nanoseconds) + "}";
        break;
    case Value::Type::String:
    case Value::Type::Reference: writeString(out, v.toString()); break;
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    case Value::Type::Bytes: writeString(out, QString::fromLatin1(v.toBytes().toBase64())); break;
    case Value::Type::Array: {
        out += '[';
        bool first = true;
        for (const auto& e : v.toArray()) {
            if (!first) out += ',';
            first = false;
            writeValue(out, e);
        }
        out += ']';
        break;
    }
    case Value::Type::Map: {
        out += '{';
        bool first = true;
        for (const auto& [k, e] : v.toMap()) {
            if (!first) out += ',';
            first = false;
            writeString(out, k);
            out += ':';
            writeValue(out, e);
        }
        out += '}';
        break;
    }
    }
}

// The methods share pos_: a parse method is entered with pos_ on the first character of its
// construct and leaves it just past the last one.
class Parser {
public:
    explicit Parser(const QByteArray& t) : s_(t) {}

    Value parseDocument() {
        Value v = parseValue(0);
        skipWs();
        // One value must fill the whole text apart from white space, so 1 2 is refused.
        if (pos_ != s_.size()) fail("trailing characters");
        return v;
    }

private:
    [[noreturn]] void fail(const char* what) {
        // The position reported is a byte offset into the UTF-8 text, not a count of characters.
        throw Error(Code::InvalidArgument, QStringLiteral("Malformed JSON at %1: %2").arg(pos_).arg(QLatin1String(what)));
    }
    void skipWs() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t')) ++pos_;
    }
    // Skips white space but does not consume the character it returns. It fails at the end of the
    // text, so callers may use the result without a bounds check.
    char peek() {
        skipWs();
        if (pos_ >= s_.size()) fail("unexpected end");
        return s_[pos_];
    }
    void expect(const char* word) {
        const qsizetype n = qsizetype(strlen(word));
        // Near the end mid() returns fewer bytes, which then differ from the word, so a cut-off
        // tru fails here without a length test.
        if (s_.mid(pos_, n) != word) fail("unexpected token");
        pos_ += n;
    }

    Value parseValue(int depth) {
        // Bounds the recursion, and with it the stack, on hostile or broken input: the outermost
        // value has depth 0, so depth 200 is still read and 201 is refused.
        if (depth > 200) fail("nesting too deep");
        const char c = peek();
        if (c == '{') return parseObject(depth);
        if (c == '[') return parseArray(depth);
        if (c == '"') return Value(parseString());
        if (c == 't') { expect("true"); return Value(true); }
        if (c == 'f') { expect("false"); return Value(false); }
        if (c == 'n') { expect("null"); return Value(); }
        // Anything unrecognised ends up here too, and parseNumber refuses it when it finds no
        // digits.
        return parseNumber();
    }

    Value parseObject(int depth) {
        ++pos_;
        Map m;
        if (peek() == '}') {
            ++pos_;
            return Value(std::move(m));
        }
        while (true) {
            // Also reached after a comma, so a trailing comma before the closing brace is an
            // error.
            if (peek() != '"') fail("expected a key");
            QString key = parseString();
            if (peek() != ':') fail("expected ':'");
            ++pos_;
            m.insert(key, parseValue(depth + 1));
            // Tested after each insertion, so an oversized object is refused as soon as it passes
            // the limit instead of being built in full.
            if (m.size() > codec::kMaxMapKeys)
                throw Error(Code::InvalidArgument, QStringLiteral("A map holds at most %1 keys").arg(codec::kMaxMapKeys));
            const char c = peek();
            ++pos_;
            if (c == '}') break;
            if (c != ',') fail("expected ',' or '}'");
        }
        // Timestamps come back as themselves.
        if (m.size() == 2 && m.at(0).first == QLatin1String("_seconds") && m.at(1).first == QLatin1String("_nanoseconds") &&
            m.at(0).second.isInt() && m.at(1).second.isInt())
            return Value(Timestamp{m.at(0).second.toInt(), qint32(m.at(1).second.toInt())});
        return Value(std::move(m));
    }

    Value parseArray(int depth) {
        ++pos_;
        Array a;
        if (peek() == ']') {
            ++pos_;
            return Value(std::move(a));
        }
        while (true) {
            // After a trailing comma this meets the closing bracket, which is not a value, and
            // fails.
            a.push_back(parseValue(depth + 1));
            const char c = peek();
            ++pos_;
            if (c == ']') break;
            if (c != ',') fail("expected ',' or ']'");
        }
        return Value(std::move(a));
    }

    // Gathers bytes in raw and decodes them together, because a character of several UTF-8 bytes
    // would be ruined if converted byte by byte.
    QString parseString() {
        ++pos_;
        QByteArray raw;
        QString out;
        auto flush = [&] {
            out += QString::fromUtf8(raw);
            raw.clear();
        };
        while (true) {
            if (pos_ >= s_.size()) fail("unterminated string");
            const char c = s_[pos_++];
            if (c == '"') break;
            if (c != '\\') {
                raw += c;
                continue;
            }
            if (pos_ >= s_.size()) fail("bad escape");
            const char e = s_[pos_++];
            switch (e) {
            case '"': raw += '"'; break;
            case '\\': raw += '\\'; break;
            case '/': raw += '/'; break;
            case 'n': raw += '\n'; break;
            case 'r': raw += '\r'; break;
            case 't': raw += '\t'; break;
            case 'b': raw += '\b'; break;
            case 'f': raw += '\f'; break;
            case 'u': {
                if (pos_ + 4 > s_.size()) fail("bad escape");
                bool ok = false;
                const ushort code = s_.mid(pos_, 4).toUShort(&ok, 16);
                if (!ok) fail("bad escape");
                pos_ += 4;
                // The bytes gathered so far go out first to keep the order. Each such escape adds
                // one UTF-16 unit, so the two halves of a surrogate pair, escaped one after the
                // other, join up in the string.
                flush();
                out += QChar(code);
                break;
            }
            default: fail("bad escape");
            }
        }
        flush();
        return out;
    }

    Value parseNumber() {
        const qsizetype start = pos_;
        bool real = false;
        if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c >= '0' && c <= '9') {
                ++pos_;
            } else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
                // A point, an exponent or a later sign makes it a real, so 2.0 and 2e0 become
                // Double while 2 becomes Int.
                real = true;
                ++pos_;
            } else {
                break;
            }
        }
        const QByteArray text = s_.mid(start, pos_ - start);
        if (text.isEmpty() || text == "-") fail("expected a value");
        bool ok = false;
        if (!real) {
            // An integer beyond 64 bits, such as 9223372036854775808, fails this conversion and is
            // read as a double below, with the loss of precision that brings.
            const qint64 i = text.toLongLong(&ok);
            if (ok) return Value(i);
        }
        const double d = text.toDouble(&ok);
        if (!ok) fail("bad number");
        return Value(d);
    }

    // A reference, so the text must outlive the parser; read() uses the parser up within one
    // expression.
    const QByteArray& s_;
    qsizetype pos_ = 0;
};

}  // namespace

QByteArray write(const Value& value) {
    QByteArray out;
    writeValue(out, value);
    return out;
}

Value read(const QByteArray& text) { return Parser(text).parseDocument(); }

// Failure gives a Null value, just as the text null does, so the two are told apart by the error
// string. It is not touched on success and should be empty before the call.
Value read(const QByteArray& text, QString* error) {
    try {
        return read(text);
    } catch (const Error& e) {
        if (error) *error = e.message();
        return Value();
    }
}

}  // namespace docdb::json
