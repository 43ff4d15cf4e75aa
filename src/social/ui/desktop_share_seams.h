#pragma once

#include "platform/save_file_dialog.h"
#include "platform/share_sheet.h"

#include <QPointer>
#include <QWidget>

namespace platform {
class Clipboard;
}  // namespace platform

// The desktop's share sheet for a text: the view kit's small sheet showing the text, offering to
// copy it.
class DesktopShareSheet : public platform::ShareSheet {
public:
    DesktopShareSheet(platform::Clipboard& clipboard, QWidget* host = nullptr) : clipboard_(clipboard), host_(host) {}
    QCoro::Task<void> shareText(QString text) override;

private:
    platform::Clipboard& clipboard_;
    QPointer<QWidget> host_;
};

// The desktop's save-file dialog.
class DesktopSaveFileDialog : public platform::SaveFileDialog {
public:
    explicit DesktopSaveFileDialog(QWidget* host = nullptr) : host_(host) {}
    QCoro::Task<std::optional<QString>> choosePath(QString title, QString suggestedName, QString extension) override;

private:
    QPointer<QWidget> host_;
};
