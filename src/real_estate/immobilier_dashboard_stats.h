#pragma once

#include "docdb/value.h"

#include <QMap>
#include <QString>

#include <exception>
#include <vector>

// The real-estate dashboard's headline figures of one shop, with the missing-index errors met
// while computing them: each load carries its own, so two loads never clear each other's.
struct ImmobilierDashboardStats {
    qint64 totalBiens = 0;  // units and stand-alone premises, buildings left out
    qint64 biensOccupes = 0;
    qint64 biensVacants = 0;
    double tauxOccupation = 0.0;
    qint64 revenusMois = 0;
    qint64 nombreImpayes = 0;
    qint64 montantImpayes = 0;
    std::vector<std::exception_ptr> indexErrors;

    // "total_biens", "biens_occupes", "biens_vacants", "taux_occupation", "revenus_mois",
    // "nombre_impayes", "montant_impayes".
    docdb::Map toJson() const;
};

// The paid income of each month of one year: "01" to "12", in calendar order.
struct ImmobilierRevenusMensuels {
    QMap<QString, qint64> parMois;
    std::vector<std::exception_ptr> indexErrors;
};
