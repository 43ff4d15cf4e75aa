#pragma once

#include "session/local_session.h"
#include "session/session_listeners.h"
#include "support/test_util.h"
#include "support/test_world.h"

// The session's part of the test world: its hooks start empty and its listeners stop with
// the world.
inline void useSession(TestWorld& world) {
    LocalSession::resetHooksForTests();
    world.atEnd([&world] {
        world.listeners().cancelAll();
        await(LocalSession::cancelSessionListeners(world.sessionServices()));
    });
}
