#pragma once

#include "suppliers/recu_file_picker.h"

#include <stdexcept>

// Tests: answers the next pick with the files given, nothing (a cancelled dialog) or a failure,
// and counts the picks.
class FakeRecuFilePicker : public RecuFilePicker {
public:
    enum class Answer { files, cancel, fail };
    Answer answer = Answer::files;
    QList<PickedFile> files;
    int picks = 0;

    QCoro::Task<std::optional<QList<PickedFile>>> pickMany() override {
        ++picks;
        if (answer == Answer::fail) throw std::runtime_error("picker failed");
        if (answer == Answer::cancel) co_return std::nullopt;
        co_return files;
    }
};
