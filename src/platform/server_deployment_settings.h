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
}  // namespace platform::Setting
