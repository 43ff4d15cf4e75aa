#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QString>

// An enterprise's payroll parameters: the daily overtime threshold, the working days and hours
// the hourly and daily rates come from, the two overtime premiums and the payslip retention.
// Only read: the defaults stand wherever the enterprise has no document.
class RhComplianceConfig {
public:
    QString entrepriseId;
    double heuresSupSeuilJour = 8.0;
    qint64 joursOuvresMois = 22;
    qint64 heuresParJour = 8;
    double tauxHsTier1 = 0.25;
    double tauxHsTier2 = 0.5;
    qint64 retentionBulletinsAnnees = 5;

    static RhComplianceConfig defaults(const QString& entrepriseId);
    // Each value a number or absent (absent keeps the default, a fraction in a whole field is
    // cut toward zero); any other kind throws records::RecordError.
    static RhComplianceConfig fromJson(const QString& entrepriseId, const docdb::Map& map);
    // The enterprise's document, or the defaults without one; a read error reaches the caller.
    static QCoro::Task<RhComplianceConfig> load(docdb::Database db, QString entrepriseId);
    // The form of a settings document, "updated_at" the server's time.
    docdb::Map toJson() const;

    // Rates can be derived: at least one working day a month and one hour a day.
    bool ratesDefined() const { return joursOuvresMois >= 1 && heuresParJour >= 1; }
};
