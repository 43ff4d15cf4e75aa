#pragma once

#include "docdb/value.h"

// The device's six auto-print switches, stored under "printer_auto_print_settings" as a map or
// its JSON text. Absent or unreadable settings, and each missing switch, take the defaults.
struct PrinterAutoPrintSettings {
    bool autoPrintCaisse = false;
    bool autoPrintKitchen = true;
    bool autoPrintLivraison = false;
    bool autoPrintCargo = false;
    bool showPrintDialogAfterSale = true;
    bool printKitchenOnDraftSave = true;

    static PrinterAutoPrintSettings fromValue(const docdb::Value& stored);
    static PrinterAutoPrintSettings load();
};
