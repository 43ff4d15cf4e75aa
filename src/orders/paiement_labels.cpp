#include "orders/paiement_labels.h"

#include "foundation/app_translations.h"

#include <QHash>

namespace PaiementLabels {

QString methodLabel(const QString& stored) {
    // Each key's French text is the stored value, so the French screens read as before.
    static const QHash<QString, QString> keys = {
        {QStringLiteral("Carte Visa/Master"), trKey("payment_visa_master")},
        {QStringLiteral("Chèque"), trKey("payment_check")},
        {QStringLiteral("Virement bancaire"), trKey("payment_bank_transfer")},
        {QStringLiteral("Autre"), trKey("other")},
    };
    const auto it = keys.constFind(stored.trimmed());
    return it == keys.constEnd() ? stored : AppTranslations::tr(*it);
}

QString methodLabels(const QStringList& stored) {
    QStringList out;
    for (const QString& m : stored) out << methodLabel(m);
    return out.join(QStringLiteral(", "));
}

}  // namespace PaiementLabels
