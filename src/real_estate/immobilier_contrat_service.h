#pragma once

#include "real_estate/acteur_immobilier.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/contrat_location.h"
#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

// A lease's life: made with its checks, ended by termination or expiry, its property "Occupé"
// with its tenant while it runs and "Vacant" after. No due date is written when it is made: its
// schedule is derived on demand.
class ImmobilierContratService {
public:
    explicit ImmobilierContratService(ImmoSources sources) : s_(sources) {}

    inline static const QString sansLoyer =
        QStringLiteral("Définissez le loyer mensuel sur la fiche du bien avant de créer le contrat.");
    inline static const QString dejaActif = QStringLiteral("Ce bien a déjà un contrat actif.");

    // The new lease's id. Refused ("failed-precondition") with sansLoyer or dejaActif, the
    // reference's own failure before anything is written; the lease and its property's status
    // are then written together.
    QCoro::Task<QString> createWithEcheances(BienImmobilier bien, Boutique shop, qint64 caution, QDateTime dateDebut, qint64 duree,
                                             ActeurImmobilier locataire, qint64 periodicite,
                                             std::optional<ActeurImmobilier> proprietaire) const;
    QCoro::Task<bool> hasActiveContract(QString bienId, Boutique shop) const;
    // The calendar date (year, month + months, day) at local midnight, rolled past a month's end.
    static QDateTime computeDateFin(const QDateTime& dateDebut, qint64 months);
    // The lease "Résilié", its property "Vacant" and its open due dates cancelled together,
    // after their read; a failed read writes nothing.
    QCoro::Task<void> resilier(Boutique shop, ContratLocation lease, QString motif) const;
    // The shop's active leases that ended before today: "Expiré", their property "Vacant".
    QCoro::Task<int> syncContratsExpires(Boutique shop) const;

private:
    ImmoSources s_;
};
