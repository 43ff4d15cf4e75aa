#pragma once

#include "orders/commande.h"
#include "printing/escpos_generator.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace platform {
class Clock;
}

// The receipt's line readings and its block of totals.
namespace ReceiptTotals {

struct Line {
    QString nom;
    QString quantiteText;  // as written in the order
    qint64 montant = 0;    // prix_vente x quantite
    qint64 brut = 0;       // prix_original (else prix_vente) x quantite, truncated
    bool prixChange = false;
    std::optional<QString> note;
    qint64 ht = 0;         // what the order's totals count for it (Commande::calculMontantLigne)
};
// Outside hospitality the prices must be whole numbers (a record error otherwise). wholesale:
// the order's "commande_en_gros", which prices ht.
Line readLine(const docdb::Map& line, bool hospitality, bool wholesale);

// The payment's "date_paiement", else the clock's now.
QDateTime paymentDate(const docdb::Map& paiement, platform::Clock& clock);
// "check_number_label: <number>" for a payment with a cheque number.
std::optional<QString> chequeSubtitle(const docdb::Map& paiement);

struct Amounts {
    qint64 paid = 0;
    qint64 rest = 0;
};
Amounts amounts(const Commande& c, const std::optional<docdb::Map>& paiement, qsizetype paymentIndex);

// A retail ticket's totals, top to bottom, each figure what the rows above it come to.
struct Row {
    enum Kind { brut, ht, tva, ttc, remise, rembourse, net, netHt };
    Kind kind;
    qint64 amount;  // a deduction's as a positive amount
};
// lines: every map line of the order, as readLine read them.
std::vector<Row> retailRows(const Commande& c, const std::vector<Line>& lines);

// lines: the order's map lines as readLine read them, in order.
QByteArray totals(EscPos::Generator& g, const Commande& c, const Boutique& shop, const std::optional<docdb::Map>& paiement,
                  qsizetype paymentIndex, const std::vector<Line>& lines);

}  // namespace ReceiptTotals
