#pragma once

#include "docdb/value.h"

#include <QString>

// The local values a till keeps for its open session (the seven mirror keys).
class CaisseStore {
public:
    virtual ~CaisseStore() = default;
    virtual docdb::Value read(const QString& key) const = 0;
    virtual void write(const QString& key, const docdb::Value& value) = 0;
    virtual void remove(const QString& key) = 0;
};
