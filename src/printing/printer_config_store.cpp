#include "printing/printer_config_store.h"

#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "foundation/record_fields.h"
#include "platform/key_value_store.h"

namespace {

platform::KeyValueStore& kv() { return platform::KeyValueStore::instance(); }

// A stored element: a map, or the JSON text of one.
std::optional<docdb::Map> asMap(const docdb::Value& v) {
    if (v.isMap()) return v.toMap();
    if (!v.isString()) return std::nullopt;
    QString error;
    const docdb::Value parsed = docdb::json::read(v.toString().toUtf8(), &error);
    if (!parsed.isMap()) return std::nullopt;
    return parsed.toMap();
}

// Every readable stored station, disabled ones included; unreadable entries are dropped.
QList<PrinterStation> readStored() {
    QList<PrinterStation> out;
    const docdb::Value stored = kv().read(LocalKeys::printerStations);
    if (!stored.isArray()) return out;
    for (const docdb::Value& element : stored.toArray()) {
        const std::optional<docdb::Map> map = asMap(element);
        if (!map) continue;
        try {
            out.append(PrinterStation::fromJson(*map));
        } catch (const records::RecordError&) {
        }
    }
    return out;
}

void writeAll(const QList<PrinterStation>& stations) {
    docdb::Array list;
    for (const PrinterStation& s : stations) list.push_back(QString::fromUtf8(docdb::json::write(s.toJson())));
    kv().write(LocalKeys::printerStations, list);
}

void syncLegacyCaisseKey(const PrinterStation& s) {
    const docdb::Map legacy{{QStringLiteral("adresse"), s.address},
                            {QStringLiteral("name"), s.name},
                            {QStringLiteral("type"), s.paperSize},
                            {QStringLiteral("connectionType"), ConnectionTypes::name(s.connectionType)}};
    kv().write(LocalKeys::printer, QString::fromUtf8(docdb::json::write(legacy)));
}

std::optional<PrinterStation> defaultKitchenStation() {
    if (auto s = PrinterConfigStore::primaryForRole(PrinterRole::cuisine)) return s;
    return PrinterConfigStore::primaryForRole(PrinterRole::bar);
}

}  // namespace

namespace PrinterConfigStore {

QList<PrinterStation> getAll() {
    QList<PrinterStation> out;
    for (const PrinterStation& s : readStored())
        if (s.enabled) out.append(s);
    return out;
}

QList<PrinterStation> forRole(PrinterRole role) {
    QList<PrinterStation> out;
    for (const PrinterStation& s : getAll())
        if (s.role == role) out.append(s);
    return out;
}

bool hasRole(PrinterRole role) { return !forRole(role).isEmpty(); }

std::optional<PrinterStation> primaryForRole(PrinterRole role) {
    const QList<PrinterStation> stations = forRole(role);
    for (const PrinterStation& s : stations)
        if (s.categoryIds.isEmpty()) return s;
    if (stations.isEmpty()) return std::nullopt;
    return stations.first();
}

std::optional<PrinterStation> caisseStation() {
    if (auto s = primaryForRole(PrinterRole::caisse)) return s;
    const QList<PrinterStation> all = getAll();
    if (all.isEmpty()) return std::nullopt;
    return all.first();
}

bool hasCaisse() { return hasRole(PrinterRole::caisse) || kv().hasData(LocalKeys::printer); }

std::optional<PrinterStation> getById(const QString& id) {
    for (const PrinterStation& s : getAll())
        if (s.id == id) return s;
    return std::nullopt;
}

QList<PrinterStation> kitchenStations() {
    QList<PrinterStation> out;
    for (const PrinterStation& s : getAll())
        if (PrinterRoles::isKitchen(s.role)) out.append(s);
    return out;
}

std::optional<PrinterStation> resolveForCategory(const QString& categoryId) {
    if (!categoryId.isEmpty()) {
        for (PrinterRole role : {PrinterRole::cuisine, PrinterRole::bar})
            for (const PrinterStation& s : forRole(role))
                if (s.categoryIds.contains(categoryId)) return s;
    }
    return defaultKitchenStation();
}

LineGroups groupCuisineLineIndices(const docdb::Array& lines) {
    LineGroups groups;
    const bool anyKitchen = !kitchenStations().isEmpty();
    std::optional<PrinterStation> fallback = defaultKitchenStation();
    if (!fallback) fallback = caisseStation();
    for (int i = 0; i < int(lines.size()); ++i) {
        const docdb::Value& line = lines[size_t(i)];
        if (!line.isMap()) continue;
        const docdb::Value produit = line.toMap().value(QStringLiteral("produit"));
        if (!produit.isMap()) continue;
        const docdb::Map& p = produit.toMap();
        if (!records::isExactlyTrue(p, QStringLiteral("passage_cuisine"))) continue;
        QString categoryId;
        const docdb::Value categorie = p.value(QStringLiteral("categorie"));
        if (categorie.isMap()) categoryId = records::textForm(categorie.toMap().value(QStringLiteral("id"))).value_or(QString());
        const std::optional<PrinterStation> station = anyKitchen ? resolveForCategory(categoryId) : fallback;
        if (!station) continue;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == station->id; });
        if (it == groups.end()) {
            groups.emplace_back(station->id, QList<int>{i});
        } else {
            it->second.append(i);
        }
    }
    return groups;
}

void ensureMigrated() {
    if (kv().read(LocalKeys::printerStations).isNull() == false) return;
    const docdb::Value legacy = kv().read(LocalKeys::printer);
    if (legacy.isNull()) {
        kv().write(LocalKeys::printerStations, docdb::Array{});
        return;
    }
    docdb::Value value = legacy;
    if (legacy.isString()) {
        QString error;
        value = docdb::json::read(legacy.toString().toUtf8(), &error);
        if (!error.isEmpty()) {
            kv().write(LocalKeys::printerStations, docdb::Array{});
            return;
        }
    }
    // The built-in printer of a terminal is stored as true: nothing to convert, tried again later.
    if (!value.isMap()) return;
    const docdb::Map& m = value.toMap();
    try {
        PrinterStation s;
        s.id = legacyCaisseId;
        s.role = PrinterRole::caisse;
        s.name = records::textOr(m, QStringLiteral("name"), QStringLiteral("Imprimante"));
        s.address = records::textOr(m, QStringLiteral("adresse"), QString());
        s.paperSize = records::textOr(m, QStringLiteral("type"), QStringLiteral("58"));
        s.connectionType = ConnectionTypes::fromText(records::textOr(m, QStringLiteral("connectionType"), QString()));
        s.isInternal = s.address == PrinterStationKeys::internalAddress;
        if (s.connectionType == ConnectionType::USB) {
            s.vendorId = UsbAddress::vendorIdFromAddress(s.address);
            s.usbProductId = UsbAddress::productIdFromAddress(s.address);
        }
        saveStation(s);
    } catch (const records::RecordError&) {
        kv().write(LocalKeys::printerStations, docdb::Array{});
    }
}

void saveStation(const PrinterStation& station) {
    QList<PrinterStation> stations = readStored();
    stations.removeIf([&](const PrinterStation& s) { return s.id == station.id; });
    stations.append(station);
    writeAll(stations);
    if (station.role == PrinterRole::caisse) syncLegacyCaisseKey(station);
}

void removeStation(const QString& id) {
    const std::optional<PrinterStation> removed = getById(id);
    QList<PrinterStation> stations = readStored();
    const bool wasCaisse = (removed && removed->role == PrinterRole::caisse) ||
                           std::any_of(stations.begin(), stations.end(), [&](const PrinterStation& s) {
                               return s.id == id && s.role == PrinterRole::caisse;
                           });
    stations.removeIf([&](const PrinterStation& s) { return s.id == id; });
    writeAll(stations);
    if (!wasCaisse) return;
    for (const PrinterStation& s : stations) {
        if (s.enabled && s.role == PrinterRole::caisse) {
            syncLegacyCaisseKey(s);
            return;
        }
    }
    kv().remove(LocalKeys::printer);
}

}  // namespace PrinterConfigStore
