#pragma once

#include "foundation/web_fetch.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace platform {
class Clock;
class HttpClient;
}  // namespace platform

// Pictures a person picks on the web: the image search page opened on a name, and the download
// of the address pasted back, which is outside input.
namespace WebImage {

// The fetch's bounds are the foundation's, for every outside address.
using WebFetch::kMaxBytes;
using WebFetch::kMaxRedirects;
using WebFetch::kTimeoutMs;
inline constexpr int kMaxWidth = 1200;
inline constexpr int kJpegQuality = 85;

// The search page with "q" (the name and " PNG", percent-encoded as a URI component) and
// "tbm" = "isch"; none when the page is not an http or https address.
std::optional<QUrl> searchUrl(const QString& searchPage, const QString& name);
using WebFetch::isWebAddress;

// The picture narrowed to kMaxWidth and encoded as JPEG at kJpegQuality, written to
// "image_<ms>.jpg" in folder (a gallery pick goes the same way); none for bytes that are no picture.
std::optional<QString> storeNarrowed(const QByteArray& picture, const QString& folder, qint64 ms);

// Fetches the picture through WebFetch::get (at most kMaxRedirects redirects, kTimeoutMs,
// kMaxBytes) and writes it
// re-encoded as JPEG, at most kMaxWidth wide, to "image_<ms>.jpg" in folder; none when the
// address is no web address, the answer is not 200, too large, late or no picture.
QCoro::Task<std::optional<QString>> download(platform::HttpClient& http, const platform::Clock& clock, QString address,
                                             QString folder);

}  // namespace WebImage
