#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace platform {
class Clock;
}  // namespace platform

enum class TypeMouvementCompteClient { depot, retrait };

// One deposit or withdrawal of a customer account ("mouvements_compte_client"). The receipts,
// the tickets and the account page read it; the customers area's ledger is its one writer.
// It sits with the orders so that the tickets and the documents read the one record.
class MouvementCompteClient {
public:
    QString id;
    TypeMouvementCompteClient type = TypeMouvementCompteClient::depot;
    qint64 montant = 0;
    qint64 soldeApres = 0;
    QString clientId;
    QString clientNom;
    QString boutiqueId;
    QDateTime date;
    std::optional<QString> note;
    std::optional<docdb::Map> utilisateur;

    // Older tills and hand entries wrote other shapes: "type" "retrait" in any case is a
    // withdrawal, anything else a deposit; the customer and shop from the nested maps, else
    // the flat "client_id", "client_nom" and "boutique_id"; amounts truncated or parsed as
    // whole numbers; "date" a timestamp, local milliseconds since the epoch or an ISO-8601
    // text, else now.
    static MouvementCompteClient fromJson(const QString& id, const docdb::Map& map, const platform::Clock& clock);
    // The stored map, keys in their order; a blank note is not stored, another trimmed. No "id".
    docdb::Map toJson() const;

    bool isDepot() const { return type == TypeMouvementCompteClient::depot; }
    // +montant for a deposit, −montant for a withdrawal: its effect on the balance and the till.
    qint64 signedAmount() const { return isDepot() ? montant : -montant; }
    // The name of the recording user, empty when none was kept.
    QString utilisateurNom() const;

    // The movement's identity on paper, the same on every receipt: the id without "-",
    // upper-cased, its first 8 characters; "CC" and its first 16.
    QString receiptNumber() const;
    QString barcodeValue() const;

    static QString storedKind(TypeMouvementCompteClient type);
};
