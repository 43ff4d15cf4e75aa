#pragma once

#include "docdb/types.h"
#include "support/error_code.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// What the codec's tests share: the error code a call throws, a stored one-field document, and
// threads started together.
namespace stored_bytes {

using ::codeOf;

// A one-field document {"a": <value>} from its bytes as stored.
inline QByteArray documentHolding(const QByteArray& value) { return QByteArray("\x0a\x01\x01" "a", 4) + value; }

// body(t) on `threads` threads let go together, so that their first reads of a shared
// document race; returns once all have ended.
inline void atOnce(int threads, const std::function<void(int)>& body) {
    std::atomic<int> ready{0};
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([&, t] {
            ++ready;
            while (ready.load() < threads) {
            }
            body(t);
        });
    for (auto& th : running) th.join();
}

}  // namespace stored_bytes
