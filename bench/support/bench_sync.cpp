/*
 * Runs a coroutine that yields no value to its end and rethrows in the caller whatever exception
 * it threw.
 */
#include "bench_sync.h"

namespace bench {

void sync(QCoro::Task<void>&& task) {
    std::exception_ptr error;
    auto wrapper = [](QCoro::Task<void> t, std::exception_ptr* e) -> QCoro::Task<void> {
        try {
            co_await t;
        } catch (...) {
            *e = std::current_exception();
        }
    };
    QCoro::waitFor(wrapper(std::move(task), &error));
    if (error) std::rethrow_exception(error);
}

}  // namespace bench
