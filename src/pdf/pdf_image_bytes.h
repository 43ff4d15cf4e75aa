#pragma once

#include "docdb/value.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace platform {
class HttpClient;
}

// Logos and signatures for documents: whatever a record holds for an image (bytes, a list of
// byte values built in memory, a web address, Base64 or a data URL) becomes PNG bytes a page
// can embed. No operation fails: what cannot be read gives none.
namespace PdfImageBytes {

inline constexpr int kMaxWidth = 512;
inline constexpr int kDownloadTimeoutMs = 12000;
inline constexpr qint64 kMaxDownloadBytes = 10 * 1024 * 1024;
inline const QString fallbackLogoResource = QStringLiteral(":/assets/images/brand/icon-black.png");

// A value as the producers hand it over: a stored value, raw bytes, or a typed list of byte
// values (a list read from the database is a stored array, which is not one).
using ImageValue = std::variant<std::monostate, docdb::Value, QByteArray, QList<int>>;

// The PNG of prepare(value), else the fallback logo's bytes as stored. A web address is
// fetched on http.
QCoro::Task<QByteArray> loadLogo(platform::HttpClient& http, ImageValue value);
QCoro::Task<std::optional<QByteArray>> prepare(platform::HttpClient& http, ImageValue value);
QCoro::Task<std::optional<QByteArray>> resolveRawBytes(platform::HttpClient& http, ImageValue value);
// One GET within the request's time limit, on http.
QCoro::Task<std::optional<QByteArray>> download(platform::HttpClient& http, QString address);
// Trimmed text starting "http://" or "https://" in lower case.
bool isHttpUrl(const QString& text);
// PNG of the decoded image, rescaled to 512 wide (nearest pixel) when a side exceeds 512.
std::optional<QByteArray> sanitize(const QByteArray& bytes);
QByteArray fallbackLogo();

}  // namespace PdfImageBytes
