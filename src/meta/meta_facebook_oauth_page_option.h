#pragma once

#include "docdb/value.h"

#include <QString>

// One page the user may connect, as the login session offers it.
struct MetaFacebookOAuthPageOption {
    QString id;
    QString name;  // the page's id when it has no name

    static MetaFacebookOAuthPageOption fromMap(const docdb::Map& page);
    bool operator==(const MetaFacebookOAuthPageOption&) const = default;
};
