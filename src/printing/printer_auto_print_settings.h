#pragma once

#include "docdb/value.h"

namespace platform {
class KeyValueStore;
}

// The device's six auto-print switches, stored under "printer_auto_print_settings" as the JSON
// text of toJson. A missing or null switch takes its default; a stored value that is not a map,
// or a switch holding anything but a boolean, gives the defaults for all six.
struct PrinterAutoPrintSettings {
    bool autoPrintCaisse = false;
    bool autoPrintKitchen = true;
    bool autoPrintLivraison = false;
    bool autoPrintCargo = false;
    bool showPrintDialogAfterSale = true;
    bool printKitchenOnDraftSave = true;

    bool operator==(const PrinterAutoPrintSettings&) const = default;

    docdb::Map toJson() const;
    static PrinterAutoPrintSettings fromJson(const docdb::Map& map);
    // The stored value: a map or its JSON text.
    static PrinterAutoPrintSettings fromValue(const docdb::Value& stored);
    static PrinterAutoPrintSettings load(const platform::KeyValueStore& store);
    void save(platform::KeyValueStore& store) const;
};
