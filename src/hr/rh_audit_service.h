#pragma once

#include "hr/hr_sources.h"

#include <QString>

// Writes the HR audit trail. Logging never fails the action it records: every error (nobody
// signed in, a refused write) is logged and dropped.
class RhAuditService {
public:
    explicit RhAuditService(HrSources sources) : s_(sources) {}

    // The signed-in user validated the payslip targetId of the company; nothing for an empty
    // company id. Each call adds an entry; returns once the write is handed to the database.
    void log(const QString& entrepriseId, const QString& targetId) const noexcept;

private:
    HrSources s_;
};
