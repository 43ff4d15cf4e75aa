#pragma once

#include "platform/browser_launcher.h"
#include "platform/clipboard.h"
#include "platform/save_file_dialog.h"
#include "platform/share_sheet.h"

#include <QCoroTimer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <vector>

// Tests: the clipboard, the text share sheet, the save-file dialog and the address opener, each
// keeping what it was asked.
class FakeClipboard : public platform::Clipboard {
public:
    QStringList texts;
    void setText(const QString& text) override { texts << text; }
    QString text() const override { return texts.isEmpty() ? QString() : texts.last(); }
};

class FakeShareSheet : public platform::ShareSheet {
public:
    QStringList shared;
    QCoro::Task<void> shareText(QString text) override {
        shared << text;
        co_return;
    }
};

class FakeSaveFileDialog : public platform::SaveFileDialog {
public:
    struct Asked {
        QString title, suggestedName, extension;
    };
    std::vector<Asked> asked;
    std::optional<QString> answer;  // none: the person cancels
    int answersAfterMs = 0;         // the person takes this long to choose
    QCoro::Task<std::optional<QString>> choosePath(QString title, QString suggestedName, QString extension) override {
        asked.push_back({title, suggestedName, extension});
        if (answersAfterMs > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(answersAfterMs);
            co_await timer;
        }
        co_return answer;
    }
};

class RecordingBrowserLauncher : public platform::BrowserLauncher {
public:
    std::vector<QUrl> opened;
    bool answer = true;
    bool fails = false;  // the platform raises an error
    bool open(const QUrl& url) override {
        opened.push_back(url);
        if (fails) throw std::runtime_error("no application for the address");
        return answer;
    }
};
