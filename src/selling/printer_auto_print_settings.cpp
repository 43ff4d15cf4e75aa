/*
 * Builds the printing switches from a stored value that may be a map or a JSON text of one. load
 * reads the value from the key-value store and hands it to fromValue, which starts from the
 * struct's own defaults and replaces those whose key is present.
 */
#include "selling/printer_auto_print_settings.h"

#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "foundation/device_helpers.h"
#include "platform/key_value_store.h"

PrinterAutoPrintSettings PrinterAutoPrintSettings::fromValue(const docdb::Value& stored) {
    docdb::Map map;
    if (stored.isMap()) {
        map = stored.toMap();
    } else if (stored.isString()) {
        // A text that does not parse to a map leaves map empty, so each switch keeps its default;
        // the error text is not used.
        QString error;
        const docdb::Value parsed = docdb::json::read(stored.toString().toUtf8(), &error);
        if (parsed.isMap()) map = parsed.toMap();
    }
    PrinterAutoPrintSettings s;
    // The fallback is the field's current value, which is still its default because each field is
    // read once.
    const auto flag = [&](const char* key, bool fallback) {
        const QString k = QString::fromLatin1(key);
        return map.contains(k) ? parseFirestoreBool(map.value(k), fallback) : fallback;
    };
    s.autoPrintCaisse = flag("autoPrintCaisse", s.autoPrintCaisse);
    s.autoPrintKitchen = flag("autoPrintKitchen", s.autoPrintKitchen);
    s.autoPrintLivraison = flag("autoPrintLivraison", s.autoPrintLivraison);
    s.autoPrintCargo = flag("autoPrintCargo", s.autoPrintCargo);
    s.showPrintDialogAfterSale = flag("showPrintDialogAfterSale", s.showPrintDialogAfterSale);
    s.printKitchenOnDraftSave = flag("printKitchenOnDraftSave", s.printKitchenOnDraftSave);
    return s;
}

PrinterAutoPrintSettings PrinterAutoPrintSettings::load() {
    return fromValue(platform::KeyValueStore::instance().read(LocalKeys::printerAutoPrintSettings));
}
