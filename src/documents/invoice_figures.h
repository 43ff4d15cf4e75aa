#pragma once

#include "docdb/value.h"
#include "orders/commande.h"
#include "session/boutique.h"

#include <QString>

#include <optional>

// What the A4 invoice shows, worked out once before the page is laid out. Amounts are in the
// shop currency's stored unit.
struct InvoiceFigures {
    bool receiptMode = false;
    qint64 refunds = 0;
    qint64 net = 0;
    qint64 paid = 0;
    qint64 remaining = 0;
    qint64 paymentAmount = 0;
    QString paymentMethod;
    std::optional<QString> chequeNumber;
    QString rateText;

    // Receipt mode needs both the payment and its position; either alone is an invoice.
    static InvoiceFigures compute(const Commande& commande, const Boutique& shop,
                                  const std::optional<docdb::Map>& paiement, std::optional<qsizetype> paymentIndex);
};

namespace InvoiceRules {
// The unit price a line prints: the sale unit's wholesale price, then the product's, then its
// sale price for a wholesale order; otherwise the thresholds decide. Throws records::RecordError
// when the quantity or a price it needs is not a whole number.
qint64 unitPrice(const docdb::Map& line, bool wholesale);
qint64 quantity(const docdb::Map& line);
// The VAT label's rate: the shop's ("18.0"); for a free invoice, its taxed lines' own rates,
// the distinct ones joined by " / ".
QString rateText(const Commande& commande, const Boutique& shop);
// An amount in words in "fr" or "en" with its currency: "trois millions GNF" for a currency
// without cents (its code); for one kept in cents the units with their name, then the cents
// with theirs ("mille cinq cents euros et cinquante centimes").
QString amountInWords(qint64 amount, const QString& currency, const QString& language);
}  // namespace InvoiceRules
