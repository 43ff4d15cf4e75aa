#pragma once

#include "checkout/paiement_page_state.h"
#include "docdb/value.h"
#include "session/utilisateur.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The order document a checkout sale writes, from the page's state and what the save decided.
namespace SaleDocument {

struct Credit {
    qint64 credit = 0;
    docdb::Value dateRappel;  // a timestamp, or null
    bool rappel = true;
};

// The unpaid rest, held between 0 and the amount to pay.
qint64 rest(qint64 montantTtc, qint64 paye);
// Whether a rest of at least 1 asks for a reminder day: not in delivery, cargo or pressing shops.
bool asksReminder(const Boutique& shop);
// The credit fields for a rest and a reminder day (none: saved without a reminder).
Credit creditFor(const Boutique& shop, qint64 rest, const std::optional<QDate>& reminder);

struct Inputs {
    qint64 ordre = 0;
    QString numero;
    QDateTime dateCommande;
    qint64 paye = 0;
    Credit credit;
    bool createAsNew = false;
    std::optional<QDateTime> dateRecuperationPrevue;  // the page's, after the save's question
    std::optional<Utilisateur> caissier;              // who is signed in
};

// Every field up to "credit", in the stored order; the save adds the user, terms and stock.
docdb::Map build(const PaiementPageState& page, const Inputs& in);

}  // namespace SaleDocument
