#pragma once

#include "catalogue/camera_barcode_source.h"

#include <QThread>

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

// Decodes every format from the system's default camera. Frames are decoded on a worker thread
// with at most one in flight; frames arriving meanwhile are only shown, so the window never waits.
// A code that stays in view is reported on every decoded frame.
class ZxingCameraSource : public CameraBarcodeSource {
    Q_OBJECT
public:
    explicit ZxingCameraSource(QObject* parent = nullptr);
    ~ZxingCameraSource() override;

    void start() override;
    void stop() override;
    bool hasFlash() const override;
    void setFlash(bool on) override;

    // The codes zxing finds in one picture.
    static std::vector<DetectedBarcode> decode(const QImage& image);

private:
    void onFrame(const QVideoFrame& frame);

    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QVideoSink> sink_;
    QThread worker_;
    QObject* workerContext_ = nullptr;
    bool inFlight_ = false;
    bool failed_ = false;
};
