#pragma once

#include "foundation/file_picker.h"

#include <QFileInfo>

#include <deque>
#include <vector>

// Answers each pick with the next queued files (nothing, a cancel, once they are used up) and
// keeps the requests it was asked.
class FakeFilePicker : public FilePicker {
public:
    std::deque<std::vector<PickedFile>> answers;
    std::vector<FilePick> requests;

    // The file at path as a dialog would describe it.
    static PickedFile fileAt(const QString& path) {
        const QFileInfo info(path);
        return PickedFile{path, info.fileName(), info.size()};
    }
    void answerPath(const QString& path) { answers.push_back({fileAt(path)}); }
    void answerCancel() { answers.push_back({}); }

    QCoro::Task<std::vector<PickedFile>> pick(FilePick request) override {
        requests.push_back(request);
        std::vector<PickedFile> out;
        if (!answers.empty()) {
            out = answers.front();
            answers.pop_front();
        }
        co_return out;
    }
};
