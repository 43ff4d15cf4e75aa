/*
 * Turns the bytes of HTTP/1.1 messages into values and back, keeping no state between calls. A
 * request's head goes through parseHead, which fills a Head; a chunked body goes through
 * decodeChunked, which starts again from the first byte on each call, so it can be asked again
 * with a longer buffer while it answers Incomplete. Answers, errorResponse's among them, become
 * bytes in serialize.
 */
#include "backend/http_message.h"

#include <cstring>

namespace backend::http {

namespace {
QByteArray reasonOf(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// NUL has to be caught by the first comparison, since strchr would also find the string's own end;
// where char is signed, bytes from 128 up are negative and fall there too.
bool isToken(const QByteArray& s) {
    if (s.isEmpty()) return false;
    for (char c : s)
        if (c <= ' ' || c >= 127 || std::strchr("()<>@,;:\\\"/[]?={}", c)) return false;
    return true;
}
}  // namespace

QByteArray serialize(const HttpResponse& r, bool close) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonOf(r.status) + "\r\n";
    if (!r.contentType.isEmpty()) out += "Content-Type: " + r.contentType + "\r\n";
    for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
    // Written even for an empty body, so that a client on a kept connection knows where this
    // answer ends and the next begins.
    out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    return out + r.body;
}

HttpResponse errorResponse(int status, const char* code) {
    HttpResponse r;
    r.status = status;
    r.body = QByteArray("{\"error\":\"") + code + "\"}";
    return r;
}

// Given "5", CRLF, "hello", CRLF, "0", CRLF, CRLF: the data runs from 3 to 8 and pos moves to 10;
// the zero chunk leaves pos at 13, where the empty line makes consumed 15. consumed is written
// only on Done; after another result body may hold part of the text.
Chunks decodeChunked(const QByteArray& raw, qsizetype maxBody, QByteArray* body, qsizetype* consumed) {
    constexpr qsizetype kMaxSizeLine = 64;
    qsizetype pos = 0;
    body->clear();
    for (;;) {
        const qsizetype eol = raw.indexOf("\r\n", pos);
        if (eol < 0) return raw.size() - pos > kMaxSizeLine ? Chunks::Bad : Chunks::Incomplete;
        if (eol - pos > kMaxSizeLine) return Chunks::Bad;
        QByteArray sizeText = raw.mid(pos, eol - pos);
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0) sizeText.truncate(semi);
        sizeText = sizeText.trimmed();
        if (sizeText.isEmpty()) return Chunks::Bad;
        // Eight hex digits reach at most 4294967295, so the 64-bit sums below cannot overflow.
        if (sizeText.size() > 8) return Chunks::TooLarge;
        bool ok = false;
        const qint64 size = sizeText.toLongLong(&ok, 16);
        if (!ok || size < 0) return Chunks::Bad;
        pos = eol + 2;
        if (size == 0) {
            for (;;) {  // trailer fields, ignored, up to an empty line
                const qsizetype end = raw.indexOf("\r\n", pos);
                if (end < 0) return Chunks::Incomplete;
                if (end == pos) {
                    *consumed = end + 2;
                    return Chunks::Done;
                }
                pos = end + 2;
            }
        }
        if (body->size() + size > maxBody) return Chunks::TooLarge;
        if (raw.size() < pos + size + 2) return Chunks::Incomplete;
        if (raw.mid(pos + size, 2) != "\r\n") return Chunks::Bad;
        body->append(raw.constData() + pos, size);
        pos += size + 2;
    }
}

// head should come in empty: fields are merged into its headers, and after false it may be partly
// filled.
bool parseHead(const QByteArray& text, Head* head) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty()) return false;
    auto stripCr = [](QByteArray l) {
        if (l.endsWith('\r')) l.chop(1);
        return l;
    };
    const QList<QByteArray> start = stripCr(lines[0]).split(' ');
    if (start.size() != 3 || !isToken(start[0]) || !start[1].startsWith('/')) return false;
    if (start[2] != "HTTP/1.1" && start[2] != "HTTP/1.0") return false;
    head->method = start[0];
    head->target = start[1];
    head->version = start[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = stripCr(lines[i]);
        if (line.isEmpty()) continue;
        if (line.startsWith(' ') || line.startsWith('\t')) return false;  // folded lines are obsolete
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) return false;
        const QByteArray name = line.left(colon).toLower();
        if (!isToken(name)) return false;
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Repeated fields are joined, so "a" and "b" become "a, b". Content-Length is the
        // exception: equal values count as one, and different ones fail the head, since the body's
        // end would be in doubt.
        if (head->headers.contains(name)) {
            if (name == "content-length" && head->headers.value(name) != value) return false;
            if (name != "content-length") head->headers[name] += ", " + value;
        } else {
            head->headers.insert(name, value);
        }
    }
    return true;
}

}  // namespace backend::http
