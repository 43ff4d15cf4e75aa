#pragma once

#include "app/app_context.h"
#include "foundation/navigator.h"

// The application context over a test's open services (the process database and store, set by
// its world), the reachability given and a navigator that goes nowhere unless one is given.
inline AppContext appContextForTests(platform::Reachability& reach, Navigator* nav = nullptr) {
    struct Nowhere : Navigator {
        void push(const QString&, const docdb::Map&) override {}
        void replaceAll(const QString&, const docdb::Map&) override {}
        void back() override {}
    };
    static Nowhere nowhere;
    return makeAppContext(reach, nav ? *nav : nowhere);
}
