#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

enum class TypeMouvementCompteClient { depot, retrait };

// One deposit or withdrawal of a customer account ("mouvements_compte_client"), as the receipts
// read it. The customer-account area adds its services to this record when it comes. It sits
// with the orders so that the tickets and the documents read the one record.
class MouvementCompteClient {
public:
    QString id;
    TypeMouvementCompteClient type = TypeMouvementCompteClient::depot;
    qint64 montant = 0;
    qint64 soldeApres = 0;
    QString clientNom;
    QDateTime date;
    std::optional<QString> note;
    std::optional<docdb::Map> utilisateur;

    // "type" "retrait" in any case is a withdrawal, anything else a deposit; the name from
    // "client" → "nom", else "client_nom"; amounts leniently read; "date" a timestamp,
    // milliseconds since the epoch or an ISO-8601 text.
    static MouvementCompteClient fromJson(const QString& id, const docdb::Map& map);
    bool isDepot() const { return type == TypeMouvementCompteClient::depot; }

    // The movement's identity on paper, the same on every receipt: the id without "-",
    // upper-cased, its first 8 characters; "CC" and its first 16.
    QString receiptNumber() const;
    QString barcodeValue() const;
};
