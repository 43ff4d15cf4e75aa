/*
 * Holds the scanner settings in memory for the tab and writes them back on every change. A change
 * is made in settings_, announced by changed and then persisted, so the display follows even when
 * the store refuses the write. Wedge codes enter through onHidScan and join the other codes in
 * onScan.
 */
#include "printing/barcode_scanners_tab_state.h"

#include "platform/key_value_store.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcScanners, "dorvik.printing.scanners")
}

// The store is kept by reference and must outlive this object.
BarcodeScannersTabState::BarcodeScannersTabState(platform::KeyValueStore& store, std::function<void()> click,
                                                 bool cameraAvailable, QObject* parent)
    : QObject(parent),
      store_(store),
      click_(std::move(click)),
      cameraAvailable_(cameraAvailable),
      settings_(BarcodeScannerSettings::load(store)) {}

QString BarcodeScannersTabState::helpKey() const {
    // With both inputs on, the keyboard-wedge help is shown.
    return settings_.hidEnabled ? QStringLiteral("test_scanner_hid_help") : QStringLiteral("test_scanner_camera_help");
}

void BarcodeScannersTabState::persist() {
    try {
        settings_.save(store_);
    } catch (const std::exception& e) {
        // The shown state stays; the next change saves it again.
        qCWarning(lcScanners) << "scanner settings not saved:" << e.what();
    }
}

void BarcodeScannersTabState::setHidEnabled(bool on) {
    settings_.hidEnabled = on;
    emit changed();
    persist();
}

void BarcodeScannersTabState::setSoundEnabled(bool on) {
    settings_.soundEnabled = on;
    emit changed();
    // The click may be an empty function, and calling that would throw.
    if (on && click_) click_();
    persist();
}

void BarcodeScannersTabState::setAutoFocusSearch(bool on) {
    settings_.autoFocusSearch = on;
    emit changed();
    persist();
}

void BarcodeScannersTabState::setCameraEnabled(bool on) {
    // Without a camera the stored preference stays as it was, and nothing is emitted or saved.
    if (!cameraAvailable_) return;
    settings_.cameraEnabled = on;
    emit changed();
    persist();
}

void BarcodeScannersTabState::onHidScan(const QString& code) {
    if (settings_.hidEnabled) onScan(code);
}

void BarcodeScannersTabState::onScan(const QString& code) {
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) return;
    settings_.lastScannedCode = trimmed;
    emit changed();
    if (settings_.soundEnabled && click_) click_();
    persist();
}

void BarcodeScannersTabState::clear() {
    settings_.lastScannedCode.reset();
    emit changed();
    persist();
}
