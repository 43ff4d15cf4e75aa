#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace platform {
class HttpClient;
}

// Reading an address that came from outside (pasted, or stored by someone else): only http and
// https, within bounds, so that no address reads a local file or holds the screen.
namespace WebFetch {

inline constexpr int kMaxRedirects = 5;
inline constexpr int kTimeoutMs = 15000;
inline constexpr qint64 kMaxBytes = 10 * 1024 * 1024;

// An http or https address with a host.
bool isWebAddress(const QUrl& url);

// The body of a 200 answer (at most kMaxRedirects redirects, kTimeoutMs, kMaxBytes); none when
// the address is no web address, the answer is not 200, empty, too large, late, or none came.
QCoro::Task<std::optional<QByteArray>> get(platform::HttpClient& http, QString address);

}  // namespace WebFetch
