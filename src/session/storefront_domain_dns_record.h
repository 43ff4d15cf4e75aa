#pragma once

#include "docdb/value.h"

#include <QString>

#include <vector>

// One DNS record to publish for a custom domain.
struct StorefrontDomainDnsRecord {
    QString type;
    QString host;
    QString value;

    docdb::Map toJson() const;
    // One stored map, each value's text form; a missing or null key: "CNAME" for "type", empty
    // for "host" and "value".
    static StorefrontDomainDnsRecord fromJson(const docdb::Map& m);
    bool operator==(const StorefrontDomainDnsRecord&) const = default;

    // The maps of a stored list, each key's text form (empty when absent); records without a host
    // dropped, the stored order kept; nothing for a value that is no list.
    static std::vector<StorefrontDomainDnsRecord> parseList(const docdb::Value& raw);
    static docdb::Array toJsonList(const std::vector<StorefrontDomainDnsRecord>& records);
};
