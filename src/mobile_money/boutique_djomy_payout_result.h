#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// The back end's answer to a payout request.
struct BoutiqueDjomyPayoutResult {
    QString status;
    bool topupRequired = false;
    double topupAmount = 0;
    QString devise;
    std::optional<QString> reference;

    static BoutiqueDjomyPayoutResult fromJson(const docdb::Map& m);
    docdb::Map toJson() const;
};
