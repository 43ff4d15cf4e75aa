#pragma once

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <exception>
#include <optional>

namespace test_detail {
// QCoro::waitFor never returns when the task fails (its helper skips the loop's quit): catch
// the error inside a wrapper that always completes, then rethrow it here.
template <typename T>
QCoro::Task<std::optional<T>> catching(QCoro::Task<T> task, std::exception_ptr* error) {
    std::optional<T> out;
    try {
        T v = co_await task;
        out.emplace(std::move(v));
    } catch (...) {
        *error = std::current_exception();
    }
    co_return out;
}
inline QCoro::Task<bool> catchingVoid(QCoro::Task<void> task, std::exception_ptr* error) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return true;
}
}  // namespace test_detail

// Runs a task to completion on a nested event loop and returns its value (rethrows its error).
template <typename T>
T await(QCoro::Task<T>&& task) {
    std::exception_ptr error;
    std::optional<T> out = QCoro::waitFor(test_detail::catching<T>(std::move(task), &error));
    if (error) std::rethrow_exception(error);
    return std::move(*out);
}
inline void await(QCoro::Task<void>&& task) {
    std::exception_ptr error;
    QCoro::waitFor(test_detail::catchingVoid(std::move(task), &error));
    if (error) std::rethrow_exception(error);
}
