#pragma once

#include <QString>

// Keys of the deployment settings only the shared server reads; their rows are in the one
// table of deployment_settings.cpp with the others.
namespace platform::Setting {
// How devices reach the shared server ("https://caisse.example.com:8480/"), for the download
// addresses of its files; empty: the address each device used.
inline const QString serverPublicUrl = QStringLiteral("server/public_url");
// PEM files of the shared server's certificate (with its chain) and private key: both set, the
// API and the live feed take TLS only.
inline const QString serverTlsCertificate = QStringLiteral("server/tls_certificate");
inline const QString serverTlsKey = QStringLiteral("server/tls_key");
// What clients may make the server hold: open API connections overall and per client address;
// the time to send a whole request or to stay idle between two, in ms; the bytes of request
// bodies held at once; live-feed sockets overall and per address; the time a feed socket has
// to say hello, in ms. An empty value keeps the back end's own (backend/connection_limits.h).
inline const QString serverMaxConnections = QStringLiteral("server/max_connections");
inline const QString serverMaxConnectionsPerAddress = QStringLiteral("server/max_connections_per_address");
inline const QString serverRequestTimeoutMs = QStringLiteral("server/request_timeout_ms");
inline const QString serverMaxBodyBytesInFlight = QStringLiteral("server/max_body_bytes_in_flight");
inline const QString serverFeedMaxDevices = QStringLiteral("server/feed_max_devices");
inline const QString serverFeedMaxDevicesPerAddress = QStringLiteral("server/feed_max_devices_per_address");
inline const QString serverFeedHelloTimeoutMs = QStringLiteral("server/feed_hello_timeout_ms");
// Threads that run the devices' document requests, each with a database connection of its
// own: a slow request holds one of them only.
inline const QString serverWorkers = QStringLiteral("server/workers");
// Milliseconds any one database statement may take before it is cancelled (its request fails
// "deadline-exceeded" and writes nothing); 0: no limit.
inline const QString serverStatementTimeoutMs = QStringLiteral("server/statement_timeout_ms");
// Per client address and hour: wrong passwords before its sign-ins wait, and accounts made.
// Tills behind one router share an address.
inline const QString serverSignInFailuresPerAddress = QStringLiteral("server/sign_in_failures_per_address");
inline const QString serverSignUpsPerAddress = QStringLiteral("server/sign_ups_per_address");
// Per account and hour: wrong passwords from all addresses together before every address
// waits. Far above what a person types, since past it the holder waits too; it bounds
// guessing spread over many addresses.
inline const QString serverSignInFailuresPerAccount = QStringLiteral("server/sign_in_failures_per_account");
// "true" on a development server only: with no SMS account, verification codes are written to
// its console for whoever reads it. Otherwise a server without an SMS account sends no code.
inline const QString serverDevelopmentConsoleCodes = QStringLiteral("server/development_console_codes");
}  // namespace platform::Setting
