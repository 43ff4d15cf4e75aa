#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// One payout of a shop (money sent from the provider to a mobile wallet), from the back end's
// overview or the payout ledger.
struct BoutiqueDjomyPayout {
    std::optional<QString> id;
    double amount = 0;
    QString devise;
    QString status;  // upper case
    QString beneficiaryName;
    QString phone;
    QString provider;
    // What the payout holds back from the balance while it runs: fees included.
    std::optional<double> reservedAmount;
    std::optional<QString> errorMessage;
    std::optional<QString> createdAt;
    std::optional<QString> djomyOrderId;

    static BoutiqueDjomyPayout fromJson(const docdb::Map& m);
    // A "decaissements_djomy" entry (its document id, when known, carried along).
    static BoutiqueDjomyPayout fromLedger(const docdb::Map& data, const QString& id = {});
    docdb::Map toJson() const;
};
