#pragma once

#include "catalogue/camera_barcode_source.h"
#include "ui/bottom_sheet.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QToolButton;
class CameraView;

// The live camera picture in a black sheet with a guide frame. The first confirmed code is shown
// and handed to onCode once. The sheet owns its source and stops it however it closes.
class CameraScanSheet : public BottomSheet {
    Q_OBJECT
public:
    static constexpr double kHeightFactor = 0.85;
    static constexpr int kFrameSide = 240;

    CameraScanSheet(std::unique_ptr<CameraBarcodeSource> source,
                    std::function<void(const QString&)> onCode, QWidget* host, platform::Clock& clock,
                    ScannerLabels labels = ScannerLabels::defaults());
    ~CameraScanSheet() override;

    // The text under the frame: the confirmed code, else the hint.
    QString messageText() const;
    bool showsError() const { return unavailable_; }
    QToolButton* closeButton() const { return closeButton_; }
    // Shown only for a camera with a torch; it names the torch's state.
    QToolButton* flashButton() const { return flashButton_; }

    void open();

private:
    void stopSource();
    void showError();
    void showFlash(bool on);

    std::unique_ptr<CameraBarcodeSource> source_;
    std::function<void(const QString&)> onCode_;
    CameraScanHandler handler_;
    CameraView* view_;
    QToolButton* closeButton_;
    QToolButton* flashButton_;
    ScannerLabels labels_;
    bool unavailable_ = false;
};

// Opens the camera sheet over host and completes with the confirmed code, or none when closed.
QCoro::Task<std::optional<QString>> scanBarcodeWithCamera(
    std::unique_ptr<CameraBarcodeSource> source, QWidget* host, platform::Clock& clock,
    ScannerLabels labels = ScannerLabels::defaults());

// Reads one barcode. This desktop has no full-screen platform scanner, so it is the camera sheet
// on the system's camera, with labels for its buttons (the default ones when none are given).
QCoro::Task<std::optional<QString>> scanBarcodeCode(platform::Clock& clock, std::optional<ScannerLabels> labels = std::nullopt,
                                                    QWidget* host = nullptr);
