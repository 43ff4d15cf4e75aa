#pragma once

#include "docdb/types.h"

#include <QString>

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
