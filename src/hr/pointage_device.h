#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The makes a terminal is registered under; all push as the ADMS protocol has it.
enum class PointageDeviceBrand { zkteco, hikvision, suprema, autre };

namespace PointageDeviceBrands {
const std::vector<PointageDeviceBrand>& all();
// The stored key: the value's name.
QString key(PointageDeviceBrand brand);
// The value of a key; zkteco for an unknown key or none.
PointageDeviceBrand fromKey(const std::optional<QString>& key);
// "ZKTeco", "Hikvision", "Suprema", "Autre".
QString label(PointageDeviceBrand brand);
}  // namespace PointageDeviceBrands

// A company's biometric time clock in "pointage_devices": what the form sets and the sync
// status the back end keeps. Its push secret is never here (every user of the company reads
// this record): the back end keeps it apart.
class PointageDevice {
public:
    QString id;
    QString nom;
    QString serialNumber;
    PointageDeviceBrand marque = PointageDeviceBrand::zkteco;
    QString entrepriseId;
    std::optional<QString> boutiqueId;
    std::optional<QString> ipAddress;
    std::optional<qint64> port;
    bool actif = true;
    std::optional<QDateTime> derniereSync;
    qint64 punchesRecus = 0;
    std::optional<QString> derniereErreur;

    // Throws records::RecordError for a text, switch or time of the wrong kind; a port that is
    // no number reads none, a count that is no number 0, both truncated toward zero.
    static PointageDevice fromJson(const QString& id, const docdb::Map& map);
    // The twelve stored keys in order, nulls included.
    docdb::Map toJson() const;

    // The address the terminal is given (the back end's answer for it) followed by
    // "/iclock/cdata?SN=" and the serial number exactly as stored.
    static QString pushAddress(const QString& serverAddress, const QString& serialNumber);
};
