#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace bench {

// Runs a task that completes without waiting (the engine is synchronous) and returns its value.
template <typename T>
T sync(QCoro::Task<T>&& task) {
    std::exception_ptr error;
    std::optional<T> out;
    auto wrapper = [](QCoro::Task<T> t, std::exception_ptr* e, std::optional<T>* o) -> QCoro::Task<void> {
        try {
            o->emplace(co_await t);
        } catch (...) {
            *e = std::current_exception();
        }
    };
    QCoro::waitFor(wrapper(std::move(task), &error, &out));
    if (error) std::rethrow_exception(error);
    return std::move(*out);
}
void sync(QCoro::Task<void>&& task);

}  // namespace bench
