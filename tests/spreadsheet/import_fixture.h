#pragma once

#include "foundation/file_picker.h"
#include "platform/browser_launcher.h"

#include <QFileInfo>
#include <QUrl>

#include <deque>
#include <optional>
#include <vector>

// A file picker answering the paths it was given, one a pick; none (a cancel) when empty.
class FakePicker : public FilePicker {
public:
    std::deque<std::optional<QString>> answers;
    int picks = 0;
    std::vector<FilePick> requests;
    QCoro::Task<std::vector<PickedFile>> pick(FilePick request) override {
        ++picks;
        requests.push_back(request);
        std::vector<PickedFile> out;
        if (answers.empty()) co_return out;
        const std::optional<QString> path = answers.front();
        answers.pop_front();
        if (!path) co_return out;
        const QFileInfo info(*path);
        out.push_back(PickedFile{*path, info.fileName(), info.size()});
        co_return out;
    }
};

// Records the files it was asked to open.
class FakeLauncher : public platform::BrowserLauncher {
public:
    std::vector<QUrl> opened;
    bool open(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
};
