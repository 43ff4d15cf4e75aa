#pragma once

#include "catalogue/digital_file_picker.h"
#include "platform/browser_launcher.h"

#include <QFileInfo>
#include <QUrl>

#include <deque>
#include <optional>
#include <vector>

// A file picker answering the paths it was given, one a pick; none (a cancel) when empty.
class FakePicker : public DigitalFilePicker {
public:
    std::deque<std::optional<QString>> answers;
    int picks = 0;
    QCoro::Task<std::optional<PickedFile>> pickOne() override {
        ++picks;
        if (answers.empty()) co_return std::nullopt;
        const std::optional<QString> path = answers.front();
        answers.pop_front();
        if (!path) co_return std::nullopt;
        const QFileInfo info(*path);
        co_return PickedFile{*path, info.fileName(), info.size()};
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
