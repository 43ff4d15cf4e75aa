#pragma once

#include "docdb/value.h"

#include <QString>

// One entry of the HR audit trail: who did what to which record of which company. There is no
// read form: the trail serves inspection in the database.
struct RhAuditEvent {
    QString entrepriseId;
    QString actorId;
    QString action;
    QString targetType;
    QString targetId;

    // Its keys in order, "created_at" the server's time of the write.
    docdb::Map toJson() const;
};
