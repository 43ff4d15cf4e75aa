#pragma once

#include "docdb/value.h"
#include "real_estate/real_estate_sources.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <exception>
#include <vector>

class Boutique;

// One item of the module's to-do list: a late payment, a payment due within a week or an active
// lease ending within thirty days.
struct AlerteImmobiliere {
    QString type;      // "paiement_retard", "paiement_proche", "contrat_expiration"
    QString priority;  // "high", "medium"
    QString title;
    QString message;
    docdb::Value date;  // "date_prevue" or "date_fin" as stored
    docdb::Map data;    // the record as read
    QString id;

    // The seven keys "type", "priority", "title", "message", "date", "data", "id".
    docdb::Map toJson() const;
};

// The alerts of one load, most urgent first, with the missing-index errors met.
struct ImmobilierAlertes {
    std::vector<AlerteImmobiliere> alertes;
    std::vector<std::exception_ptr> indexErrors;
};

// Gathers a shop's alerts from its stored transactions and leases on demand; never fails its
// caller: a step whose query fails keeps what it gathered and the next one runs.
class ImmobilierNotificationService {
public:
    static constexpr int kParEtape = 10;

    explicit ImmobilierNotificationService(ImmoSources sources) : s_(sources) {}

    QCoro::Task<ImmobilierAlertes> getAlerts(Boutique shop) const;

    // "dd/MM/yyyy" of the local date.
    static QString formatDate(const QDateTime& at);
    // "high" 3, "medium" 2, "low" 1, else 0.
    static int priorityWeight(const QString& priority);

private:
    ImmoSources s_;
};
