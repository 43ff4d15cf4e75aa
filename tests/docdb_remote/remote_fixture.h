#pragma once

#include "docdb/database.h"
#include "docdb/remote/remote_client.h"
#include "support/remote_server.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

// The error code a call throws, or "" when it succeeds.
template <typename F>
QString codeOf(F&& f) {
    try {
        f();
    } catch (const docdb::Error& e) {
        return e.code();
    }
    return QString();
}
