#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QString>

namespace platform {
class Clipboard;
class SaveFileDialog;
}  // namespace platform

// The shop QR dialog's state: the address without its query and fragment, the copy and the
// save of the painted 720 x 720 code as a PNG where the person chooses.
class SocialQrDialogState : public QObject {
    Q_OBJECT
public:
    struct Args {
        QString boutiqueNom;
        QString heading;
        QString address;
    };
    SocialQrDialogState(Args args, platform::Clipboard& clipboard, platform::SaveFileDialog& saveDialog, QObject* parent = nullptr);

    const QString& qrUrl() const { return qrUrl_; }
    const QString& heading() const { return args_.heading; }
    const QString& boutiqueNom() const { return args_.boutiqueNom; }
    bool saving() const { return saving_; }
    QString fileName() const;
    // The code as saved: a white square of 240 at pixel ratio 3.
    QImage capture() const;

    void copyLink();
    // One save at a time: a tap while saving does nothing.
    QCoro::Task<void> saveImage();
    // The dialog closed: nothing more is told.
    void close() { closed_ = true; }

signals:
    void savingChanged(bool saving);
    // A translation key and its title key, for the screen's toast.
    void succeeded(const QString& messageKey, const QString& titleKey);
    void failed(const QString& messageKey, const QString& titleKey);

private:
    void setSaving(bool saving);

    Args args_;
    QString qrUrl_;
    platform::Clipboard& clipboard_;
    platform::SaveFileDialog& saveDialog_;
    bool saving_ = false;
    bool closed_ = false;
};
