/*
 * Shows the default camera's live picture in a sheet and gives back the path of one JPEG. The
 * capture session feeds both the preview and the still. Pressing the button starts a capture,
 * whose success or failure closes the sheet, and the waiting coroutine turns the sheet's result
 * into a path or none.
 */
#include "catalogue/editor/ui/camera_still.h"

#include "foundation/app_translations.h"
#include "ui/bottom_sheet.h"
#include "ui/theme.h"

#include <QCamera>
#include <QDir>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QStandardPaths>
#include <QUuid>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace CameraStill {

bool available() { return !QMediaDevices::videoInputs().isEmpty(); }

QCoro::Task<std::optional<QString>> take(QWidget* host) {
    if (!available()) co_return std::nullopt;
    auto* sheet = new BottomSheet(host, 0.85);
    sheet->setObjectName(QStringLiteral("cameraStillSheet"));
    sheet->setPanelColor(Qt::black);
    QVBoxLayout* l = sheet->panelLayout();
    l->setContentsMargins(12, 12, 12, 12);
    auto* preview = new QLabel(sheet->panel());
    preview->setAlignment(Qt::AlignCenter);
    preview->setMinimumHeight(240);
    l->addWidget(preview, 1);
    auto* shoot = new QPushButton(AppTranslations::tr(QStringLiteral("from_camera")), sheet->panel());
    shoot->setMinimumHeight(46);
    Theme::setLook(shoot, "primary");
    l->addWidget(shoot);

    // The sheet is parent to all the capture objects, so they live as long as it does.
    auto* session = new QMediaCaptureSession(sheet);
    auto* camera = new QCamera(QMediaDevices::defaultVideoInput(), sheet);
    auto* capture = new QImageCapture(sheet);
    auto* sink = new QVideoSink(sheet);
    session->setCamera(camera);
    session->setImageCapture(capture);
    session->setVideoSink(sink);
    QObject::connect(sink, &QVideoSink::videoFrameChanged, preview, [preview](const QVideoFrame& frame) {
        const QImage image = frame.toImage();
        // A frame that cannot be converted is skipped, leaving the previous one on screen.
        if (!image.isNull())
            preview->setPixmap(QPixmap::fromImage(image).scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    });
    // A fresh UUID keeps two pictures from sharing a name. The file is not deleted here; its path
    // goes to the caller.
    const QString file = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"));
    QObject::connect(shoot, &QPushButton::clicked, capture, [capture, file, shoot] {
        // One capture per sheet: the button is never enabled again, as both outcomes below close
        // the sheet.
        shoot->setEnabled(false);
        capture->captureToFile(file);
    });
    QObject::connect(capture, &QImageCapture::imageSaved, sheet, [sheet](int, const QString& path) { sheet->close(path); });
    QObject::connect(capture, &QImageCapture::errorOccurred, sheet, [sheet](int, QImageCapture::Error, const QString&) { sheet->close(); });
    // Tied to closing rather than to the capture, so dismissing the sheet also stops the camera.
    QObject::connect(sheet, &ModalOverlay::closed, camera, [camera] { camera->stop(); });
    camera->start();
    sheet->open();
    const QVariant result = co_await sheet->result();
    // A failed capture and a dismissed sheet both close without a path and give none.
    if (!result.isValid() || result.toString().isEmpty()) co_return std::nullopt;
    co_return result.toString();
}

}  // namespace CameraStill
