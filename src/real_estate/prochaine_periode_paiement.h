#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// One billable period of a lease, computed from its schedule and never stored: the deposit
// (number 0, no months), a free period (number 0) or a rent period 1, 2, ...
struct ProchainePeriodePaiement {
    qint64 numeroPeriode = 0;
    qint64 nombreMois = 0;
    QDateTime dateEcheance;
    QDateTime periodeDebut;
    QDateTime periodeFin;
    qint64 montantLoyer = 0;  // the deposit's amount for the deposit
    qint64 montantCharges = 0;
    QString type;  // "Loyer" or "Caution"
    // The open ("En Attente", "En Retard") transactions that already stand for it.
    QStringList transactionIds;

    qint64 montant() const { return montantLoyer + montantCharges; }
    bool estCaution() const;
};
