#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

// How a defective product's return is made good.
enum class CompensationRetourDefectueux { echange, avoir, remboursement };

// One defective-product return on a line of an order, as the return sheet hands it back.
struct RetourDefectueux {
    QString id;
    QString produitId;
    QString produitNom;
    qint64 quantite = 0;
    qint64 montant = 0;
    CompensationRetourDefectueux compensation = CompensationRetourDefectueux::echange;
    QDateTime date;  // the refund's payment date

    // Never fails: amounts read leniently, an unknown compensation as an exchange.
    static RetourDefectueux fromJson(const QString& id, const docdb::Map& map);
};
