#pragma once

#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

// The human-readable references of properties, leases and transactions: prefix, the year of
// the device's local date and the enterprise's yearly counter of the key, filled with zeros
// ("CTR202500007"). Two devices never share one: each is drawn in a transaction on
// "entreprises/<id>/compteurs/immo_<key>_<year>", never from a cache.
class ImmobilierReferenceService {
public:
    explicit ImmobilierReferenceService(ImmoSources sources) : s_(sources) {}

    inline static const QString biens = QStringLiteral("biens");
    inline static const QString contrats = QStringLiteral("contrats");
    inline static const QString transactions = QStringLiteral("transactions");

    // Fails with ImmoErrors::referenceIndisponible when the transaction cannot run (the shared
    // server out of reach), with the counter's own error when its value is no whole number, and
    // with ImmoErrors::referenceSansEntreprise for a shop without enterprise; nothing is
    // written then.
    QCoro::Task<QString> next(Boutique shop, QString key, QString prefix, int pad = 6) const;

    // "immo_biens_2025".
    static QString series(const QString& key, int year);
    // A value wider than pad is written in full.
    static QString format(const QString& prefix, int year, qint64 value, int pad);

private:
    ImmoSources s_;
};
