#pragma once

#include "real_estate/immobilier_notification_service.h"
#include "real_estate/real_estate_sources.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class Boutique;
struct SessionServices;

// The reminder SMS to the tenant of a late payment, sent through the back end, which chooses the
// shop's account or the system's, and traced as "relance.sms". Governed by the shop's "auto_sms".
class ImmobilierRelanceService {
public:
    // sms: the session's services the back end is reached through; both outlive the service.
    ImmobilierRelanceService(ImmoSources sources, const SessionServices& sms) : s_(sources), sms_(sms) {}

    // True once sent and traced; false when "auto_sms" is off, the alert carries no data, the
    // tenant has no usable phone, the tenant's record cannot be read, or the sending fails.
    // Throws "Permission refusée." without ajouterPaiementsImmobiliers.
    QCoro::Task<bool> envoyerRappel(AlerteImmobiliere alerte, Boutique shop) const;

    // The reminder's text for a transaction's stored data, its tenant and the shop.
    static QString message(const docdb::Map& transaction, const docdb::Map& tenant, const Boutique& shop);
    // The amount in the shop's currency: as stored ("1500000 GNF"), or in units with a point for
    // the cents of a currency that has them ("1500.50 USD").
    static QString amountText(qint64 stored, const QString& devise);

private:
    ImmoSources s_;
    const SessionServices& sms_;
};
