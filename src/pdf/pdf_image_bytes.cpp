/*
 * Turns an image value of several possible forms into PNG bytes. prepare() chains two steps:
 * resolveRawBytes() finds the bytes, downloading or decoding Base64 where needed, and sanitize()
 * decodes them as an image, limits the width and encodes PNG. An empty optional from either step
 * means "no image", which loadLogo() answers with the bundled logo. The tasks hold the HTTP client
 * by reference, so it must outlive them.
 */
#include "pdf/pdf_image_bytes.h"
#include "pdf/pdf_inline_image.h"

#include "platform/http_client.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cmath>

static void initPdfAssets() { Q_INIT_RESOURCE(pdf_assets); }

namespace PdfImageBytes {

namespace {
// Lets scalars take the same path as strings: the integer 1234 becomes "1234", which is valid
// Base64 for three bytes, and it is left to sanitize() to find no image in them.
QString textForm(const docdb::Value& v) {
    if (v.isString()) return v.toString();
    if (v.isInt()) return QString::number(v.toInt());
    if (v.isDouble()) return QString::number(v.toDouble());
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.debugString();
}

std::optional<QByteArray> decodeBase64(const QString& text) {
    QString payload = text;
    // Drops the prefix of a data URL, as in "data:image/png;base64,AAAA", which leaves "AAAA". The
    // Base64 alphabet has no comma, so plain Base64 passes through whole.
    const qsizetype comma = payload.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) payload = payload.mid(comma + 1);
    // Decoding is strict: one character outside the alphabet, even a line break inside the
    // payload, rejects the whole text instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Latin-1 turns anything outside it into "?", which is not Base64 either.
    if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
    return decoded.decoded;
}
}  // namespace

std::optional<QByteArray> decodeInlineImage(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || isHttpUrl(t)) return std::nullopt;
    return decodeBase64(t);
}

bool isHttpUrl(const QString& text) {
    const QString t = text.trimmed();
    return t.startsWith(QStringLiteral("http://")) || t.startsWith(QStringLiteral("https://"));
}

QCoro::Task<std::optional<QByteArray>> download(platform::HttpClient& http, QString address) {
    platform::HttpRequest request;
    request.url = QUrl(address.trimmed());
    request.timeoutMs = kDownloadTimeoutMs;
    request.maxBodyBytes = kMaxDownloadBytes;
    platform::HttpResponse response;
    // Exceptions from sending and from awaiting both end here, so a failed transfer looks to the
    // caller like a missing image.
    try {
        auto sent = http.send(std::move(request));
        response = co_await sent;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (!response.replied() || response.status < 200 || response.status > 299) co_return std::nullopt;
    // The size is checked again on the received body, so the limit holds for the result whatever
    // the client does with maxBodyBytes.
    if (response.body.isEmpty() || response.body.size() > kMaxDownloadBytes) co_return std::nullopt;
    co_return response.body;
}

QCoro::Task<std::optional<QByteArray>> resolveRawBytes(platform::HttpClient& http, ImageValue value) {
    if (std::holds_alternative<std::monostate>(value)) co_return std::nullopt;
    if (const auto* bytes = std::get_if<QByteArray>(&value)) {
        if (bytes->isEmpty()) co_return std::nullopt;
        co_return *bytes;
    }
    if (const auto* list = std::get_if<QList<int>>(&value)) {
        if (list->isEmpty()) co_return std::nullopt;
        QByteArray out;
        out.reserve(list->size());
        // Keeps the low eight bits: 393 becomes 137 and -1 becomes 255.
        for (int b : *list) out.append(char(b & 0xFF));
        co_return out;
    }
    // The three other alternatives have returned by now, so std::get cannot throw. A new
    // alternative in ImageValue needs its own branch above this line.
    const docdb::Value& stored = std::get<docdb::Value>(value);
    if (stored.isNull()) co_return std::nullopt;
    if (stored.isBytes()) {
        if (stored.toBytes().isEmpty()) co_return std::nullopt;
        co_return stored.toBytes();
    }
    const QString text = textForm(stored).trimmed();
    if (text.isEmpty()) co_return std::nullopt;
    // Addresses must be sorted out before decoding, since what follows a comma in one could itself
    // pass as Base64.
    if (isHttpUrl(text)) {
        auto fetched = download(http, text);
        co_return co_await fetched;
    }
    co_return decodeBase64(text);
}

std::optional<QByteArray> sanitize(const QByteArray& bytes) {
    if (bytes.isEmpty()) return std::nullopt;
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);  // the format is told by the content
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    if (image.width() > kMaxWidth || image.height() > kMaxWidth) {
        // The height follows the width's scale: 2048 x 1024 becomes 512 x 256. For 2048 x 1 it
        // rounds to 0, which the next line raises to 1 because an image without height would be
        // null.
        const int h = int(std::lround(double(image.height()) * kMaxWidth / image.width()));
        image = image.scaled(kMaxWidth, std::max(h, 1), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return out;
}

QCoro::Task<std::optional<QByteArray>> prepare(platform::HttpClient& http, ImageValue value) {
    auto resolving = resolveRawBytes(http, std::move(value));
    const std::optional<QByteArray> raw = co_await resolving;
    if (!raw) co_return std::nullopt;
    co_return sanitize(*raw);
}

QByteArray fallbackLogo() {
    // The resource is registered once, before the first open. If the file cannot be opened the
    // result is empty, so callers of loadLogo() can still receive no bytes.
    static const bool init = (initPdfAssets(), true);
    (void)init;
    QFile f(fallbackLogoResource);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QCoro::Task<QByteArray> loadLogo(platform::HttpClient& http, ImageValue value) {
    auto preparing = prepare(http, std::move(value));
    const std::optional<QByteArray> png = co_await preparing;
    if (png) co_return *png;
    co_return fallbackLogo();
}

}  // namespace PdfImageBytes
