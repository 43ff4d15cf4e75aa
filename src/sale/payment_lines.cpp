/*
 * Keeps the payment lines and the calculator's paid amount in step: adding, removing and clearing
 * change both. The caller must pass the same calculator each time, since none is held here. Only
 * add applies the check; append takes the line as it comes.
 */
#include "sale/payment_lines.h"

#include "orders/paiement_keys.h"
#include "sale/payment_helpers.h"

namespace {
qint64 montantOf(const docdb::Value& line) {
    const docdb::Value m = line.toMap().value(PaiementKeys::montant);
    return m.isNumber() ? m.toInt() : 0;
}
}  // namespace

QString PaymentLines::refusalText(Refusal r) {
    switch (r) {
    case Refusal::NotPositive: return QStringLiteral("Le total des paiements doit être supérieur a 0");
    case Refusal::AboveRest:
        return QStringLiteral("Le total des paiements ne peut pas être supérieur au montant TTC");
    case Refusal::None: break;
    }
    return {};
}

PaymentLines::Refusal PaymentLines::check(const PaiementCalculator& calc, qint64 montant) {
    if (montant <= 0) return Refusal::NotPositive;
    // Paying the exact rest is allowed: with 1000 due and 700 paid, 300 passes and 301 is refused.
    if (calc.montantPaye + montant > calc.montantTtc) return Refusal::AboveRest;
    return Refusal::None;
}

qint64 PaymentLines::total() const {
    qint64 sum = 0;
    for (const docdb::Value& l : paiements_) sum += montantOf(l);
    return sum;
}

PaymentLines::Refusal PaymentLines::add(PaiementCalculator& calc, const QString& methode, qint64 montant,
                                        const QDateTime& now, const std::optional<QString>& noCheque) {
    const Refusal r = check(calc, montant);
    if (r != Refusal::None) return r;
    paiements_.push_back(PaymentHelpers::buildPaiementEntry(methode, montant, now, noCheque));
    calc.ajouterPaiement(montant);
    return Refusal::None;
}

// The amount must equal the entry's own "montant", which removeAt and clear later take back off
// the calculator.
void PaymentLines::append(PaiementCalculator& calc, docdb::Map entry, qint64 montant) {
    paiements_.push_back(std::move(entry));
    calc.ajouterPaiement(montant);
}

bool PaymentLines::removeAt(PaiementCalculator& calc, qsizetype index) {
    if (index < 0 || index >= static_cast<qsizetype>(paiements_.size())) return false;
    // Read before the erase, while the index still points at this line.
    calc.retirerPaiement(montantOf(paiements_[index]));
    paiements_.erase(paiements_.begin() + index);
    return true;
}

void PaymentLines::clear(PaiementCalculator& calc) {
    // Takes off the lines' sum rather than zeroing the paid amount, so it must run before the list
    // is emptied.
    calc.retirerPaiement(total());
    paiements_.clear();
}
