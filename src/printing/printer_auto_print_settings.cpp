/*
 * Turns the switches into JSON and back through one table of keys and member pointers, so both
 * directions use the same names. save writes the map as text; load hands the stored value to
 * fromValue, which parses text if needed and passes the map to fromJson.
 */
#include "printing/printer_auto_print_settings.h"

#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "platform/key_value_store.h"

namespace {

struct Switch {
    const char* key;
    bool PrinterAutoPrintSettings::*field;
};

// A new switch needs an entry here besides its member, or it is neither stored nor read. Renaming
// a key makes values stored under the old one fall back to the default.
const Switch switches[] = {
    {"autoPrintCaisse", &PrinterAutoPrintSettings::autoPrintCaisse},
    {"autoPrintKitchen", &PrinterAutoPrintSettings::autoPrintKitchen},
    {"autoPrintLivraison", &PrinterAutoPrintSettings::autoPrintLivraison},
    {"autoPrintCargo", &PrinterAutoPrintSettings::autoPrintCargo},
    {"showPrintDialogAfterSale", &PrinterAutoPrintSettings::showPrintDialogAfterSale},
    {"printKitchenOnDraftSave", &PrinterAutoPrintSettings::printKitchenOnDraftSave},
};

}  // namespace

docdb::Map PrinterAutoPrintSettings::toJson() const {
    docdb::Map m;
    for (const Switch& s : switches) m.insert(QString::fromLatin1(s.key), this->*s.field);
    return m;
}

PrinterAutoPrintSettings PrinterAutoPrintSettings::fromJson(const docdb::Map& map) {
    PrinterAutoPrintSettings out;
    for (const Switch& s : switches) {
        const docdb::Value v = map.value(QString::fromLatin1(s.key));
        if (v.isNull()) continue;
        // Returns a fresh object rather than out, so switches already read are dropped too:
        // autoPrintCaisse true followed by a text under autoPrintCargo gives autoPrintCaisse
        // false.
        if (!v.isBool()) return PrinterAutoPrintSettings();
        out.*s.field = v.toBool();
    }
    return out;
}

PrinterAutoPrintSettings PrinterAutoPrintSettings::fromValue(const docdb::Value& stored) {
    docdb::Value value = stored;
    if (stored.isString()) {
        QString error;
        value = docdb::json::read(stored.toString().toUtf8(), &error);
    }
    if (!value.isMap()) return PrinterAutoPrintSettings();
    return fromJson(value.toMap());
}

PrinterAutoPrintSettings PrinterAutoPrintSettings::load(const platform::KeyValueStore& store) {
    return fromValue(store.read(LocalKeys::printerAutoPrintSettings));
}

void PrinterAutoPrintSettings::save(platform::KeyValueStore& store) const {
    store.write(LocalKeys::printerAutoPrintSettings, QString::fromUtf8(docdb::json::write(toJson())));
}
