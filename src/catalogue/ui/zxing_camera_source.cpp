// Turns camera frames into pictures to show and lists of barcodes. start() joins camera, session
// and sink; the sink hands its frames to onFrame, which emits the picture at once and, when no
// decode is pending, posts it to workerContext_ on the worker thread. The answer is posted back to
// the source, so inFlight_ is touched only on the source's own thread and needs no lock. stop()
// takes all this down, and the destructor relies on it to end the thread.
#define ZX_USE_UTF8 1
#include "catalogue/ui/zxing_camera_source.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <ZXing/ReadBarcode.h>

#include <algorithm>

ZxingCameraSource::ZxingCameraSource(QObject* parent) : CameraBarcodeSource(parent) {
    qRegisterMetaType<std::vector<DetectedBarcode>>();
    workerContext_ = new QObject;
    // Calls queued to this object run on the thread it lives in; it has no parent because Qt
    // refuses to move an object that has one.
    workerContext_->moveToThread(&worker_);
    connect(&worker_, &QThread::finished, workerContext_, &QObject::deleteLater);
}

ZxingCameraSource::~ZxingCameraSource() {
    stop();
}

std::vector<DetectedBarcode> ZxingCameraSource::decode(const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Any);
    hints.setTryHarder(true);
    // The view only points at the pixels, so gray must stay alive while they are read. The row
    // length is passed because QImage pads rows to 4 bytes: 104 for a width of 101.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    std::vector<DetectedBarcode> found;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
        if (!r.isValid()) continue;
        const auto& pos = r.position();
        // The upright box around the corners: a scan line from x = 40 to x = 240 at one height
        // ends up as 200 by 1.
        int minX = pos[0].x, maxX = pos[0].x, minY = pos[0].y, maxY = pos[0].y;
        for (const auto& pt : pos) {
            minX = std::min(minX, pt.x);
            maxX = std::max(maxX, pt.x);
            minY = std::min(minY, pt.y);
            maxY = std::max(maxY, pt.y);
        }
        // A linear code is found on one scan line: give it a height of one so its area counts.
        found.push_back({QString::fromStdString(r.text()), QString::fromLatin1(ZXing::ToString(r.format())),
                         QSizeF(std::max(1, maxX - minX), std::max(1, maxY - minY))});
    }
    return found;
}

void ZxingCameraSource::start() {
    // failed_ is not cleared again, so after a failure further calls do nothing and unavailable is
    // not repeated.
    if (camera_ || failed_) return;
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        failed_ = true;
        // Queued, so the signal comes after start() has returned to its caller.
        QMetaObject::invokeMethod(this, [this] { emit unavailable(); }, Qt::QueuedConnection);
        return;
    }
    worker_.start();
    camera_ = std::make_unique<QCamera>(device);
    session_ = std::make_unique<QMediaCaptureSession>();
    sink_ = std::make_unique<QVideoSink>();
    session_->setCamera(camera_.get());
    session_->setVideoSink(sink_.get());
    connect(camera_.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error) {
        if (error == QCamera::NoError || failed_) return;
        failed_ = true;
        emit unavailable();
    });
    connect(sink_.get(), &QVideoSink::videoFrameChanged, this, &ZxingCameraSource::onFrame);
    connect(camera_.get(), &QCamera::activeChanged, this, [this](bool active) {
        if (active) emit flashAvailabilityChanged(hasFlash());
    });
    camera_->start();
}

void ZxingCameraSource::stop() {
    // Frames are cut off first, so that none reaches onFrame during the teardown; the session then
    // goes before the sink and the camera it points to.
    if (sink_) sink_->disconnect(this);
    if (camera_) camera_->stop();
    session_.reset();
    sink_.reset();
    camera_.reset();
    if (worker_.isRunning()) {
        worker_.quit();
        worker_.wait();
    } else if (workerContext_) {
        // A thread that is not running sends no finished signal to delete the context, so it is
        // deleted here.
        delete workerContext_;
    }
    workerContext_ = nullptr;
}

bool ZxingCameraSource::hasFlash() const {
    return camera_ && camera_->isActive() && camera_->isTorchModeSupported(QCamera::TorchOn);
}

void ZxingCameraSource::setFlash(bool on) {
    if (hasFlash()) camera_->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
}

void ZxingCameraSource::onFrame(const QVideoFrame& frame) {
    const QImage image = frame.toImage();
    if (image.isNull()) return;
    emit frameReady(image);
    if (inFlight_ || !workerContext_) return;
    inFlight_ = true;
    // stop() waits for the worker, so the source outlives every decode; the answer posted back is
    // dropped with the source when it goes first.
    ZxingCameraSource* self = this;
    // decode is static and works on the captured image, so the worker reads no member of the
    // source.
    QMetaObject::invokeMethod(workerContext_, [self, image] {
        std::vector<DetectedBarcode> codes = decode(image);
        QMetaObject::invokeMethod(self, [self, codes = std::move(codes)] {
            self->inFlight_ = false;
            if (!codes.empty()) emit self->codesDetected(codes);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}
