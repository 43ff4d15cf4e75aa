#pragma once

#include "catalogue/camera_barcode_source.h"

// A camera driven by the test: it reports what the test tells it to.
class FakeCameraSource : public CameraBarcodeSource {
    Q_OBJECT
public:
    explicit FakeCameraSource(bool* stopped = nullptr) : stopped_(stopped) {}
    bool failing = false;
    bool started = false;
    void start() override {
        started = true;
        if (failing) emit unavailable();
    }
    void stop() override {
        if (stopped_) *stopped_ = true;
    }
    bool flash = false;   // the camera has a torch
    bool flashOn = false;
    bool hasFlash() const override { return flash; }
    void setFlash(bool on) override { flashOn = on; }
    void report(const std::vector<DetectedBarcode>& codes) { emit codesDetected(codes); }
    void show(const QImage& frame) { emit frameReady(frame); }

private:
    bool* stopped_;
};
