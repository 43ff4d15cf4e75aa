/*
 * Decodes the array on first access with double-checked locking: the release store publishes the
 * filled elements, and later readers that pass the acquire load skip the mutex.
 */
#include "docdb/encoded_array.h"

namespace docdb::detail {

const Array& EncodedArray::elements() {
    if (!decoded_.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> lock(decoding_);
        if (!decoded_.load(std::memory_order_relaxed)) {
            static_cast<Array&>(*this) = codec::decodeArrayAt(document_, from_, size_, depth_);
            decoded_.store(true, std::memory_order_release);
        }
    }
    return *this;
}

}  // namespace docdb::detail
