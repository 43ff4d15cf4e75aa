#pragma once

#include "docdb/value.h"
#include "sale/paiement_calculator.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The sale's payment lines and their effect on the calculator. An amount that is not positive
// or goes past the amount to pay is refused before any method is chosen.
class PaymentLines {
public:
    enum class Refusal { None, NotPositive, AboveRest };
    // The fixed French texts the till shows for each refusal (title "invalid_amount").
    static QString refusalText(Refusal r);

    // Checked before the method sheet opens.
    static Refusal check(const PaiementCalculator& calc, qint64 montant);

    const docdb::Array& paiements() const { return paiements_; }
    qint64 total() const;

    // Adds the line and moves the calculator's rest; a refused amount adds nothing.
    Refusal add(PaiementCalculator& calc, const QString& methode, qint64 montant, const QDateTime& now,
                const std::optional<QString>& noCheque = std::nullopt);
    // Adds a line already collected (a confirmed mobile-money payment), without the check:
    // the customer has paid, so the line is never lost.
    void append(PaiementCalculator& calc, docdb::Map entry, qint64 montant);
    // Removes one line (an index out of range changes nothing).
    bool removeAt(PaiementCalculator& calc, qsizetype index);
    // Every line goes, e.g. when the VAT switch changes the amount to pay.
    void clear(PaiementCalculator& calc);

    void setPaiements(docdb::Array lines) { paiements_ = std::move(lines); }

private:
    docdb::Array paiements_;
};
