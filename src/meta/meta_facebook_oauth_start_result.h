#pragma once

#include "docdb/value.h"

#include <QString>

// What the start callable answered: the session's state and the login address (each empty
// when missing).
struct MetaFacebookOAuthStartResult {
    QString state;
    QString authUrl;

    static MetaFacebookOAuthStartResult fromMap(const docdb::Map& result);
};
