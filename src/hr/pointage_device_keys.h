#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a biometric terminal in "pointage_devices", in the order the record
// writes them, and of its secret in "pointage_device_secrets" (the back end's alone).
namespace PointageDeviceKeys {
inline const QString& collection = Collections::pointageDevices;
inline const QString nom = QStringLiteral("nom");
inline const QString serialNumber = QStringLiteral("serial_number");
inline const QString marque = QStringLiteral("marque");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString ipAddress = QStringLiteral("ip_address");
inline const QString port = QStringLiteral("port");
inline const QString actif = QStringLiteral("actif");
// Written by the back end only.
inline const QString derniereSync = QStringLiteral("derniere_sync");
inline const QString punchesRecus = QStringLiteral("punches_recus");
inline const QString derniereErreur = QStringLiteral("derniere_erreur");
// Written, never read back.
inline const QString createdAt = QStringLiteral("created_at");
inline const QString updatedAt = QStringLiteral("updated_at");

// The secret's document has the terminal's id.
inline const QString& secretsCollection = Collections::pointageDeviceSecrets;
inline const QString secret = QStringLiteral("secret");
inline const QString secretEntrepriseId = QStringLiteral("entreprise_id");

// Each punch filed, under "<terminal>_<user number>_<yyyyMMddHHmmss>" (the back end's alone).
inline const QString& punchesCollection = Collections::pointageDevicePunches;
inline const QString punchPointageId = QStringLiteral("pointage_id");

// The callable that answers a terminal's server address {"deviceId"} -> {"url"}.
inline const QString addressCallable = QStringLiteral("biometricDeviceAddress");
inline const QString callableDeviceId = QStringLiteral("deviceId");
inline const QString callableUrl = QStringLiteral("url");
// The path of the pushes beneath the public base.
inline const QString clockPath = QStringLiteral("/biometricClock/");
inline const QString pushSuffix = QStringLiteral("/iclock/cdata?SN=");
}  // namespace PointageDeviceKeys
