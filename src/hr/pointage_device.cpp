/*
 * Turns a stored terminal record into a PointageDevice and back, and maps makes to their stored
 * keys and shown labels. Reading is lenient about makes and numbers, which fall back to a default
 * or to none, while text, switches and times go through the shared record helpers. The make passes
 * through key on the way out and fromKey on the way in, so both directions share one spelling.
 */
#include "hr/pointage_device.h"

#include "foundation/record_fields.h"
#include "hr/hr_fields.h"
#include "hr/pointage_device_keys.h"

#include <cmath>

namespace PointageDeviceFields = PointageDeviceKeys;

namespace {
// A stored number truncated toward zero; none for anything else.
std::optional<qint64> pointageDeviceWhole(const docdb::Value& v) {
    if (v.isInt()) return v.toInt();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // NaN and the infinities have no integer value and casting them is undefined, so they read
        // as no number. Otherwise 4370.9 gives 4370 and -0.5 gives 0.
        if (!std::isfinite(d)) return std::nullopt;
        return qint64(std::trunc(d));
    }
    return std::nullopt;
}
}  // namespace

// fromKey searches this list, so a make added to the enum must be added here too, or its key reads
// back as zkteco.
const std::vector<PointageDeviceBrand>& PointageDeviceBrands::all() {
    static const std::vector<PointageDeviceBrand> brands{PointageDeviceBrand::zkteco, PointageDeviceBrand::hikvision,
                                                         PointageDeviceBrand::suprema, PointageDeviceBrand::autre};
    return brands;
}

QString PointageDeviceBrands::key(PointageDeviceBrand brand) {
    switch (brand) {
    case PointageDeviceBrand::zkteco: return QStringLiteral("zkteco");
    case PointageDeviceBrand::hikvision: return QStringLiteral("hikvision");
    case PointageDeviceBrand::suprema: return QStringLiteral("suprema");
    case PointageDeviceBrand::autre: return QStringLiteral("autre");
    }
    return QStringLiteral("zkteco");
}

PointageDeviceBrand PointageDeviceBrands::fromKey(const std::optional<QString>& k) {
    // The match is exact, case included: "hikvision" finds its make, "Hikvision" falls through to
    // zkteco.
    if (k)
        for (PointageDeviceBrand b : all())
            if (key(b) == *k) return b;
    return PointageDeviceBrand::zkteco;
}

QString PointageDeviceBrands::label(PointageDeviceBrand brand) {
    switch (brand) {
    case PointageDeviceBrand::zkteco: return QStringLiteral("ZKTeco");
    case PointageDeviceBrand::hikvision: return QStringLiteral("Hikvision");
    case PointageDeviceBrand::suprema: return QStringLiteral("Suprema");
    case PointageDeviceBrand::autre: return QStringLiteral("Autre");
    }
    return QStringLiteral("ZKTeco");
}

PointageDevice PointageDevice::fromJson(const QString& id, const docdb::Map& map) {
    PointageDevice d;
    d.id = id;
    d.nom = records::textOr(map, PointageDeviceFields::nom, QString());
    d.serialNumber = records::textOr(map, PointageDeviceFields::serialNumber, QString());
    // An unknown make reads as the default one, whatever its kind.
    d.marque = PointageDeviceBrands::fromKey(records::textForm(map.value(PointageDeviceFields::marque)));
    d.entrepriseId = records::textOr(map, PointageDeviceFields::entrepriseId, QString());
    d.boutiqueId = records::optionalText(map, PointageDeviceFields::boutiqueId);
    d.ipAddress = records::optionalText(map, PointageDeviceFields::ipAddress);
    d.port = pointageDeviceWhole(map.value(PointageDeviceFields::port));
    d.actif = records::boolOr(map, PointageDeviceFields::actif, true);
    d.derniereSync = HrFields::optionalTimestamp(map, PointageDeviceFields::derniereSync);
    // A null or text count becomes 0, while the port above keeps none apart from 0.
    d.punchesRecus = pointageDeviceWhole(map.value(PointageDeviceFields::punchesRecus)).value_or(0);
    d.derniereErreur = records::optionalText(map, PointageDeviceFields::derniereErreur);
    return d;
}

// The id is left out: fromJson takes it separately from the map. A make that was read as zkteco
// for want of a known key is written as "zkteco", so a round trip does not keep the unknown key.
docdb::Map PointageDevice::toJson() const {
    return docdb::Map{
        {PointageDeviceFields::nom, nom},
        {PointageDeviceFields::serialNumber, serialNumber},
        {PointageDeviceFields::marque, PointageDeviceBrands::key(marque)},
        {PointageDeviceFields::entrepriseId, entrepriseId},
        {PointageDeviceFields::boutiqueId, records::nullable(boutiqueId)},
        {PointageDeviceFields::ipAddress, records::nullable(ipAddress)},
        {PointageDeviceFields::port, port ? docdb::Value(*port) : docdb::Value()},
        {PointageDeviceFields::actif, actif},
        {PointageDeviceFields::derniereSync, derniereSync ? docdb::Value(*derniereSync) : docdb::Value()},
        {PointageDeviceFields::punchesRecus, punchesRecus},
        {PointageDeviceFields::derniereErreur, records::nullable(derniereErreur)},
    };
}

// The suffix starts with its own slash, so the server address must come without a trailing one.
// Serial A12 gives the address followed by "/iclock/cdata?SN=A12".
QString PointageDevice::pushAddress(const QString& serverAddress, const QString& serialNumber) {
    return serverAddress + PointageDeviceFields::pushSuffix + serialNumber;
}
