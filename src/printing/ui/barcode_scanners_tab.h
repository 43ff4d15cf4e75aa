#pragma once

#include "printing/barcode_scanners_tab_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class BarcodeWedgeFilter;
class QCheckBox;
class QLabel;
class QPushButton;
class QSoundEffect;
class QToolButton;
class QVBoxLayout;
class ToastCenter;
namespace platform {
class Clock;
class KeyValueStore;
}  // namespace platform

// The device settings page's scanners tab: whether a scanner is active, the test area that
// shows the last code a keyboard-wedge scanner typed (listening only while that scanner is on),
// and the switches. The camera switch and test need a camera; vibration shows its value only.
class BarcodeScannersTab : public QWidget {
    Q_OBJECT
public:
    // scanner: the application's keyboard-wedge listener; none listens to nothing.
    // clock: the camera test's read confirmation.
    BarcodeScannersTab(platform::KeyValueStore& store, platform::Clock& clock, ToastCenter& toasts, BarcodeWedgeFilter* scanner,
                       QWidget* parent = nullptr);
    ~BarcodeScannersTab() override;

    BarcodeScannersTabState& state() const { return *state_; }
    bool listening() const { return subscription_ != 0; }
    QCheckBox* switchNamed(const QString& name) const;
    QLabel* codeLabel() const { return code_; }
    QToolButton* clearButton() const { return clear_; }
    QPushButton* cameraButton() const { return camera_; }
    // A click played (the sound itself when it can be).
    int clicks() const { return clicks_; }

private:
    void rebuild();
    void listen();
    void click();
    QCoro::Task<void> openCameraTest();
    QWidget* hero();
    QWidget* testCard();
    QWidget* group(const QList<QWidget*>& tiles);
    QWidget* tile(const QString& name, const QString& icon, const QString& titleKey, const QString& helpKey, bool value,
                  bool changeable, std::function<void(bool)> onChange);

    BarcodeScannersTabState* state_;
    platform::Clock& clock_;
    ToastCenter& toasts_;
    QPointer<BarcodeWedgeFilter> scanner_;
    int subscription_ = 0;
    QVBoxLayout* content_ = nullptr;
    QLabel* code_ = nullptr;
    QToolButton* clear_ = nullptr;
    QPushButton* camera_ = nullptr;
    QSoundEffect* sound_ = nullptr;
    int clicks_ = 0;
};
