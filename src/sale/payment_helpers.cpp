/*
 * Builds the payment lines an order stores and reads them back for a subtitle or a running sum.
 * The method is tested when the line is built, so the subtitle relies on the cheque number alone.
 * Optional fields are left out when they do not apply, never stored blank.
 */
#include "sale/payment_helpers.h"

#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"

#include <QUuid>

namespace PaymentHelpers {
bool isChequePaymentMethod(const QString& method) {
    const QString m = method.trimmed().toLower();
    return m == QStringLiteral("chèque") || m == QStringLiteral("cheque");
}

docdb::Map buildPaiementEntry(const QString& methode, qint64 montant, const QDateTime& datePaiement,
                              const std::optional<QString>& noCheque, std::optional<qint64> pourboire) {
    // A new id on each call keeps two payments of the same amount and method distinct.
    docdb::Map entry{{PaiementKeys::id, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                     {PaiementKeys::datePaiement, datePaiement},
                     {PaiementKeys::montant, montant},
                     {PaiementKeys::methode, methode}};
    // A number given with another method is dropped.
    if (isChequePaymentMethod(methode) && noCheque && !noCheque->trimmed().isEmpty())
        entry.insert(PaiementKeys::noCheque, noCheque->trimmed());
    if (pourboire && *pourboire > 0) entry.insert(PaiementKeys::pourboire, *pourboire);
    return entry;
}

// Amounts 500, 300 and 200 with index 1 give 800; a negative index gives 0.
qint64 cumulativePaidAt(const docdb::Map& order, qsizetype index) {
    const docdb::Value list = order.value(CommandeKeys::paiements);
    if (!list.isArray()) return 0;
    qint64 sum = 0;
    qsizetype i = 0;
    for (const docdb::Value& p : list.toArray()) {
        // Compared before it is incremented, so the entry at index is still counted.
        if (i++ > index) break;
        const docdb::Value m = p.toMap().value(PaiementKeys::montant);
        if (m.isNumber()) sum += m.toInt();  // a real amount counts its whole part
    }
    return sum;
}
}  // namespace PaymentHelpers

std::optional<QString> PaymentHelpers::paiementChequeSubtitle(const docdb::Map& paiement) {
    const QString number = records::textForm(paiement.value(PaiementKeys::noCheque)).value_or(QString()).trimmed();
    if (number.isEmpty()) return std::nullopt;
    return AppTranslations::tr(QStringLiteral("check_number_label")) + QStringLiteral(": ") + number;
}
