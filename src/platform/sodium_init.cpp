#include "platform/sodium_init.h"

#include <sodium.h>

#include <stdexcept>

namespace platform {

void ensureSodium() {
    static const int result = sodium_init();  // thread-safe once; 1 means already initialised
    if (result < 0) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace platform
