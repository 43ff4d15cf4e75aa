/*
 * Lets a test stop uploads midway: while hold is set, putFile() suspends on a gate that queues its
 * coroutine, and release() resumes them in order before the real upload runs.
 */
#pragma once

#include "platform/file_storage.h"

#include <coroutine>
#include <vector>

// Our storage, whose uploads can be held until the test lets them go.
class HeldStorage : public platform::EmbeddedFileStorage {
public:
    using EmbeddedFileStorage::EmbeddedFileStorage;
    bool hold = false;
    int held() const { return int(waiting_.size()); }
    void release() {
        hold = false;
        // The queue is emptied before resuming, since a resumed upload may start others; with hold
        // already false, those pass straight through.
        auto waiting = std::move(waiting_);
        for (std::coroutine_handle<> h : waiting) h.resume();
    }
    QCoro::Task<void> putFile(QString path, QString localFile, QString contentType, platform::StorageCustomMetadata custom) override {
        if (hold) {
            Gate gate{this};
            co_await gate;
        }
        auto putting = EmbeddedFileStorage::putFile(path, localFile, contentType, custom);
        co_await putting;
    }

private:
    struct Gate {
        HeldStorage* self;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { self->waiting_.push_back(h); }
        void await_resume() const noexcept {}
    };
    std::vector<std::coroutine_handle<>> waiting_;
};
