#pragma once

#include "social/social_qr_dialog_state.h"

#include <QWidget>

class PrimaryButton;
class QPushButton;
class ToastCenter;
namespace platform {
class Clipboard;
class SaveFileDialog;
}  // namespace platform

// The shop QR dialog's card: the heading on the green band, the styled code with its hint and
// address, the copy and save buttons. Its state does the work; toasts go to the centre given.
class SocialQrDialog : public QWidget {
    Q_OBJECT
public:
    SocialQrDialog(SocialQrDialogState::Args args, platform::Clipboard& clipboard, platform::SaveFileDialog& saveDialog,
                   ToastCenter* toasts, QWidget* parent = nullptr);
    SocialQrDialogState& state() { return state_; }
    QWidget* captureRegion() const { return code_; }

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void showSaving(bool saving);

    SocialQrDialogState state_;
    QWidget* header_ = nullptr;
    QWidget* code_ = nullptr;
    QPushButton* copy_ = nullptr;
    PrimaryButton* save_ = nullptr;
    class QBoxLayout* actions_ = nullptr;
};

// Opens the dialog over the window of host, on a black scrim at 54 %; returns at once.
// onShared: told each time the person copies the link or saves the code, the share done.
void showSocialQrDialog(QWidget* host, SocialQrDialogState::Args args, platform::Clipboard& clipboard,
                        platform::SaveFileDialog& saveDialog, ToastCenter* toasts, std::function<void()> onShared = {});
