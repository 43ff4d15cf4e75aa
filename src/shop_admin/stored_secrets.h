#pragma once

#include "docdb/value.h"

#include <QString>

// Which of a shop's service secrets are stored, told by its own document: the secret itself on
// the embedded store, else the marker the shared server puts in place of each secret it hides
// ("<key>_set"). The settings sheets show "kept" for these and never the secrets.
struct StoredSecrets {
    bool djomySecret = false;
    bool smsToken = false;
    bool whatsappKey = false;
    static StoredSecrets of(const docdb::Map& shopDocument);
};
