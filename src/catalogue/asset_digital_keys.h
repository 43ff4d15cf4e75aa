#pragma once

#include <QString>

// The stored names of one file of a digital product (an entry of its "assets_digitaux").
namespace AssetDigitalKeys {
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString storagePath = QStringLiteral("storage_path");
inline const QString mime = QStringLiteral("mime");
inline const QString tailleOctets = QStringLiteral("taille_octets");
inline const QString urlExterne = QStringLiteral("url_externe");
inline const QString ordre = QStringLiteral("ordre");
}  // namespace AssetDigitalKeys
