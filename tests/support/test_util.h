#pragma once

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

// Runs a task to completion on a nested event loop and returns its value (rethrows its error).
template <typename T>
T await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<void>&& task) { QCoro::waitFor(std::move(task)); }
