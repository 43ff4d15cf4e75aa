/*
 * Converts the scanner preferences to and from a map and keeps them in the key-value store as JSON
 * text. One table of keys and member pointers drives both directions for the flags, so they use
 * the same names. fromJson throws on a wrong type, while load turns such errors into the defaults.
 */
#include "printing/barcode_scanner_settings.h"

#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "foundation/record_fields.h"
#include "platform/key_value_store.h"

namespace {

struct Flag {
    const char* key;
    bool BarcodeScannerSettings::*field;
};

// A new flag needs a row here besides its member, or it is neither saved nor loaded. The keys are
// the stored form, so renaming one loses the values saved under it.
const Flag flags[] = {
    {"hidEnabled", &BarcodeScannerSettings::hidEnabled},
    {"cameraEnabled", &BarcodeScannerSettings::cameraEnabled},
    {"soundEnabled", &BarcodeScannerSettings::soundEnabled},
    {"vibrationEnabled", &BarcodeScannerSettings::vibrationEnabled},
    {"autoFocusSearch", &BarcodeScannerSettings::autoFocusSearch},
};
const QString kLastScannedCode = QStringLiteral("lastScannedCode");

}  // namespace

docdb::Map BarcodeScannerSettings::toJson() const {
    docdb::Map m;
    for (const Flag& f : flags) m.insert(QString::fromLatin1(f.key), this->*f.field);
    m.insert(kLastScannedCode, records::nullable(lastScannedCode));
    return m;
}

BarcodeScannerSettings BarcodeScannerSettings::fromJson(const docdb::Map& map) {
    BarcodeScannerSettings out;
    for (const Flag& f : flags) {
        const QString key = QString::fromLatin1(f.key);
        const docdb::Value v = map.value(key);
        // A null keeps the member's default: "cameraEnabled" null leaves the camera on.
        if (v.isNull()) continue;
        if (!v.isBool()) throw records::RecordError(records::ErrorKeys::invalidField, key);
        out.*f.field = v.toBool();
    }
    const docdb::Value code = map.value(kLastScannedCode);
    if (!code.isNull() && !code.isString()) throw records::RecordError(records::ErrorKeys::invalidField, kLastScannedCode);
    if (code.isString()) out.lastScannedCode = code.toString();
    return out;
}

BarcodeScannerSettings BarcodeScannerSettings::load(const platform::KeyValueStore& store) {
    try {
        docdb::Value value = store.read(LocalKeys::barcodeScannerSettings);
        if (value.isNull()) return {};
        // save writes text, which is parsed here; a value that is already a map skips this step.
        if (value.isString()) value = docdb::json::read(value.toString().toUtf8());
        if (!value.isMap()) return {};
        return fromJson(value.toMap());
    } catch (const std::exception&) {
        return {};  // replaced by the next save
    }
}

void BarcodeScannerSettings::save(platform::KeyValueStore& store) const {
    store.write(LocalKeys::barcodeScannerSettings, QString::fromUtf8(docdb::json::write(toJson())));
}
