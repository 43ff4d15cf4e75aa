#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

namespace platform {
class KeyValueStore;
}

// The device's barcode scanner preferences, stored under "barcode_scanner_settings" as the JSON
// text of toJson (a stored map is read too). A flag of another type, or a value that is no map,
// gives the defaults for all six.
struct BarcodeScannerSettings {
    bool hidEnabled = true;
    bool cameraEnabled = true;
    bool soundEnabled = true;
    bool vibrationEnabled = false;
    bool autoFocusSearch = true;
    std::optional<QString> lastScannedCode;

    bool operator==(const BarcodeScannerSettings&) const = default;

    // The six keys in order; "lastScannedCode" null without a code.
    docdb::Map toJson() const;
    // Throws records::RecordError for a value of the wrong type.
    static BarcodeScannerSettings fromJson(const docdb::Map& map);
    static BarcodeScannerSettings load(const platform::KeyValueStore& store);
    void save(platform::KeyValueStore& store) const;
};
