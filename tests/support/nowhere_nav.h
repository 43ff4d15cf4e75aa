#pragma once

#include "foundation/navigator.h"

// A navigator for screens whose test never follows a route.
struct NowhereNav : Navigator {
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
};
