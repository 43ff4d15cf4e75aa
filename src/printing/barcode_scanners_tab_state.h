#pragma once

#include "printing/barcode_scanner_settings.h"

#include <QObject>

#include <functional>

namespace platform {
class KeyValueStore;
}

// The scanners tab without widgets: the settings loaded once, each change saved at once, and
// the test area's last code. The click is the tab's own sound; this desktop has no vibration,
// and a camera only when the machine has one.
class BarcodeScannersTabState : public QObject {
    Q_OBJECT
public:
    BarcodeScannersTabState(platform::KeyValueStore& store, std::function<void()> click, bool cameraAvailable,
                            QObject* parent = nullptr);

    const BarcodeScannerSettings& settings() const { return settings_; }
    const std::optional<QString>& lastCode() const { return settings_.lastScannedCode; }
    bool active() const { return settings_.hidEnabled || (cameraAvailable_ && settings_.cameraEnabled); }
    bool cameraAvailable() const { return cameraAvailable_; }
    // What the camera switch shows: off without a camera.
    bool cameraShown() const { return cameraAvailable_ && settings_.cameraEnabled; }
    QString helpKey() const;

    void setHidEnabled(bool on);
    void setSoundEnabled(bool on);  // turned on, it clicks once
    void setAutoFocusSearch(bool on);
    void setCameraEnabled(bool on);  // only with a camera
    // A code of the keyboard-wedge listener, taken only while it is on.
    void onHidScan(const QString& code);
    // A code of the camera test, or a taken wedge code: trimmed, shown, clicked, saved; blank
    // changes nothing.
    void onScan(const QString& code);
    void clear();

signals:
    void changed();

private:
    void persist();

    platform::KeyValueStore& store_;
    std::function<void()> click_;
    bool cameraAvailable_;
    BarcodeScannerSettings settings_;
};
