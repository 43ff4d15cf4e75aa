#pragma once

namespace platform {

// Initialises libsodium once per process; throws std::runtime_error when it can't.
void ensureSodium();

}  // namespace platform
