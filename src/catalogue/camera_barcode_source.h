#pragma once

#include "catalogue/barcode_integrity.h"

#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One code found in a camera frame, as the decoder names it.
struct DetectedBarcode {
    QString text;
    QString format;  // "EAN13", "QRCode", ...
    QSizeF size;
};

// QR code, Data Matrix, PDF417 and Aztec never carry a product barcode.
bool isTwoDimensionalFormat(const QString& format);
BarcodeCandidate toCandidate(const DetectedBarcode& detected);

// A camera delivering pictures and the codes decoded from them. A source that cannot open its
// camera (none, or access refused) reports unavailable and delivers nothing.
class CameraBarcodeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CameraBarcodeSource() override = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    // The torch of a camera that has one; it starts off.
    virtual bool hasFlash() const { return false; }
    virtual void setFlash(bool /*on*/) {}

signals:
    void frameReady(const QImage& frame);
    void codesDetected(const std::vector<DetectedBarcode>& codes);
    void unavailable();
    // Known once the camera runs.
    void flashAvailabilityChanged(bool available);
};

// The texts of the scanner's buttons; by default the translations of "cancel", "flash_on" and
// "flash_off". The flash button names the torch's present state.
struct ScannerLabels {
    QString cancel;
    QString flashOn;
    QString flashOff;
    static ScannerLabels defaults();
};

// What the scan sheet does with each report: picks the likeliest product code, waits for the
// stabiliser to confirm it, then hands it back once and ignores every later report.
class CameraScanHandler {
public:
    CameraScanHandler(std::function<void(const QString&)> onCode, platform::Clock& clock)
        : onCode_(std::move(onCode)), stabilizer_(clock) {}

    void handle(const std::vector<DetectedBarcode>& codes);
    bool handled() const { return handled_; }
    // The confirmed code, shown in place of the hint.
    const std::optional<QString>& message() const { return message_; }

private:
    std::function<void(const QString&)> onCode_;
    BarcodeReadStabilizer stabilizer_;
    bool handled_ = false;
    std::optional<QString> message_;
};

Q_DECLARE_METATYPE(DetectedBarcode)
Q_DECLARE_METATYPE(std::vector<DetectedBarcode>)
