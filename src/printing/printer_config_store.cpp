/*
 * Keeps the stations as an array of JSON texts and decides which station prints what. Lookups go
 * through getAll, which narrows readStored to the enabled stations, while changes start from
 * readStored so that disabled ones survive the rewrite. Saving or removing a caisse station also
 * brings the legacy key up to date. ensureMigrated has to run before the lookups can find a
 * printer known only by that key.
 */
#include "printing/printer_config_store.h"

#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "foundation/record_fields.h"
#include "platform/key_value_store.h"

#include <algorithm>

namespace {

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
}  // namespace

// A value that is no array counts as no stations, while a bad element is skipped alone. Saving,
// updating and removing write back what this returns, so a skipped element is gone from the store
// after the next change.
QList<PrinterStation> PrinterConfigStore::readStored() const {
    QList<PrinterStation> out;
    const docdb::Value stored = store_.read(LocalKeys::printerStations);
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

// Replaces the whole array. Each station becomes a JSON text of its own, a form that asMap reads
// back.
void PrinterConfigStore::writeAll(const QList<PrinterStation>& stations) const {
    docdb::Array list;
    for (const PrinterStation& s : stations) list.push_back(QString::fromUtf8(docdb::json::write(s.toJson())));
    store_.write(LocalKeys::printerStations, list);
}

// The paper size goes under "type"; ensureMigrated reads the entry back by these same four names.
void PrinterConfigStore::syncLegacyCaisseKey(const PrinterStation& s) const {
    const docdb::Map legacy{{QStringLiteral("adresse"), s.address},
                            {QStringLiteral("name"), s.name},
                            {QStringLiteral("type"), s.paperSize},
                            {QStringLiteral("connectionType"), ConnectionTypes::name(s.connectionType)}};
    store_.write(LocalKeys::printer, QString::fromUtf8(docdb::json::write(legacy)));
}

// The role decides before the stored order: a cuisine station is taken even when a bar station
// stands ahead of it.
std::optional<PrinterStation> PrinterConfigStore::defaultKitchenStation() const {
    if (auto s = primaryForRole(PrinterRole::cuisine)) return s;
    return primaryForRole(PrinterRole::bar);
}

QList<PrinterStation> PrinterConfigStore::getAll() const {
    QList<PrinterStation> out;
    for (const PrinterStation& s : readStored())
        if (s.enabled) out.append(s);
    return out;
}

QList<PrinterStation> PrinterConfigStore::forRole(PrinterRole role) const {
    QList<PrinterStation> out;
    for (const PrinterStation& s : getAll())
        if (s.role == role) out.append(s);
    return out;
}

bool PrinterConfigStore::hasRole(PrinterRole role) const { return !forRole(role).isEmpty(); }

// With A routed to category 3 followed by B without categories, B is returned; with A alone, A is,
// although it has categories.
std::optional<PrinterStation> PrinterConfigStore::primaryForRole(PrinterRole role) const {
    const QList<PrinterStation> stations = forRole(role);
    for (const PrinterStation& s : stations)
        if (s.categoryIds.isEmpty()) return s;
    if (stations.isEmpty()) return std::nullopt;
    return stations.first();
}

std::optional<PrinterStation> PrinterConfigStore::caisseStation() const {
    if (auto s = primaryForRole(PrinterRole::caisse)) return s;
    const QList<PrinterStation> all = getAll();
    if (all.isEmpty()) return std::nullopt;
    return all.first();
}

// The second test counts a legacy value that ensureMigrated leaves unconverted, such as a
// terminal's built-in printer.
bool PrinterConfigStore::hasCaisse() const { return hasRole(PrinterRole::caisse) || store_.hasData(LocalKeys::printer); }

docdb::Value PrinterConfigStore::legacyPrinter() const { return store_.read(LocalKeys::printer); }

std::optional<PrinterStation> PrinterConfigStore::getById(const QString& id) const {
    for (const PrinterStation& s : getAll())
        if (s.id == id) return s;
    return std::nullopt;
}

QList<PrinterStation> PrinterConfigStore::kitchenStations() const {
    QList<PrinterStation> out;
    for (const PrinterStation& s : getAll())
        if (PrinterRoles::isKitchen(s.role)) out.append(s);
    return out;
}

// A station routed to the category wins, with cuisine searched before bar. An empty or unrouted id
// goes to the default kitchen station, which may itself be routed elsewhere: if the only kitchen
// station is a cuisine one for category 3, category 7 prints there as well.
std::optional<PrinterStation> PrinterConfigStore::resolveForCategory(const QString& categoryId) const {
    if (!categoryId.isEmpty()) {
        for (PrinterRole role : {PrinterRole::cuisine, PrinterRole::bar})
            for (const PrinterStation& s : forRole(role))
                if (s.categoryIds.contains(categoryId)) return s;
    }
    return defaultKitchenStation();
}

PrinterConfigStore::LineGroups PrinterConfigStore::groupCuisineLineIndices(const docdb::Array& lines) const {
    LineGroups groups;
    const bool anyKitchen = !kitchenStations().isEmpty();
    // Used only when there is no kitchen station: the lines then go to the caisse station or the
    // first enabled one. It is found before the loop because it does not depend on the line.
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
        // A missing category or id leaves the text empty, which resolveForCategory answers with
        // the default kitchen station.
        if (categorie.isMap()) categoryId = records::textForm(categorie.toMap().value(QStringLiteral("id"))).value_or(QString());
        const std::optional<PrinterStation> station = anyKitchen ? resolveForCategory(categoryId) : fallback;
        // Without an enabled station the line joins no group, so the result can be empty although
        // the order has kitchen lines.
        if (!station) continue;
        // The groups are searched one by one because the vector's order carries the first-seen
        // order, which a sorted or hashed map would lose.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == station->id; });
        if (it == groups.end()) {
            groups.emplace_back(station->id, QList<int>{i});
        } else {
            it->second.append(i);
        }
    }
    return groups;
}

// Any stored value but null under the stations key, even an empty array, means the migration is
// done. That makes repeated calls cheap, and lets callers run it ahead of their lookups.
void PrinterConfigStore::ensureMigrated() const {
    if (store_.read(LocalKeys::printerStations).isNull() == false) return;
    const docdb::Value legacy = store_.read(LocalKeys::printer);
    if (legacy.isNull()) {
        store_.write(LocalKeys::printerStations, docdb::Array{});
        return;
    }
    docdb::Value value = legacy;
    if (legacy.isString()) {
        QString error;
        value = docdb::json::read(legacy.toString().toUtf8(), &error);
        if (!error.isEmpty()) {
            // The empty list marks the migration as done, so text that cannot be parsed is not
            // tried again on each call.
            store_.write(LocalKeys::printerStations, docdb::Array{});
            return;
        }
    }
    // The built-in printer of a terminal is stored as true: nothing to convert, tried again later.
    if (!value.isMap()) return;
    const docdb::Map& m = value.toMap();
    try {
        PrinterStation s;
        // The id is fixed, so converting again would replace this station instead of adding a
        // second one.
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
        // The role is caisse, so this also rewrites the legacy key with the defaults filled in: an
        // entry holding only "adresse" gets the name "Imprimante" and the type "58".
        saveStation(s);
    } catch (const records::RecordError&) {
        store_.write(LocalKeys::printerStations, docdb::Array{});
    }
}

// Saving B again in the list A, B, C gives A, C, B, which can change the role's primary station;
// updateStation gives A, B, C. The legacy key is written after the list and takes the caisse
// station saved last.
void PrinterConfigStore::saveStation(const PrinterStation& station) const {
    QList<PrinterStation> stations = readStored();
    stations.removeIf([&](const PrinterStation& s) { return s.id == station.id; });
    stations.append(station);
    writeAll(stations);
    if (station.role == PrinterRole::caisse) syncLegacyCaisseKey(station);
}

void PrinterConfigStore::updateStation(const PrinterStation& station) const {
    QList<PrinterStation> stations = readStored();
    const auto at = std::find_if(stations.begin(), stations.end(), [&](const PrinterStation& s) { return s.id == station.id; });
    if (at == stations.end()) {
        saveStation(station);
        return;
    }
    *at = station;
    writeAll(stations);
    if (station.role == PrinterRole::caisse) syncLegacyCaisseKey(station);
}

void PrinterConfigStore::removeStation(const QString& id) const {
    const std::optional<PrinterStation> removed = getById(id);
    QList<PrinterStation> stations = readStored();
    // Settled before the station leaves the list. getById sees only enabled stations, so the
    // search through the stored list is what finds a disabled caisse station.
    const bool wasCaisse = (removed && removed->role == PrinterRole::caisse) ||
                           std::any_of(stations.begin(), stations.end(), [&](const PrinterStation& s) {
                               return s.id == id && s.role == PrinterRole::caisse;
                           });
    stations.removeIf([&](const PrinterStation& s) { return s.id == id; });
    writeAll(stations);
    if (!wasCaisse) return;
    // The legacy key passes to the first enabled caisse station left. Without one it is removed,
    // or hasCaisse and legacyPrinter would go on reporting the removed printer.
    for (const PrinterStation& s : stations) {
        if (s.enabled && s.role == PrinterRole::caisse) {
            syncLegacyCaisseKey(s);
            return;
        }
    }
    store_.remove(LocalKeys::printer);
}

