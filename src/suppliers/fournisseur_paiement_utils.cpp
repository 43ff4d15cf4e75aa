/*
 * Reads the payment entries kept on a supplier document and words them for the screen. actifs()
 * and calculerMontantPaye() apply the same filter, a map that estActif() accepts, so a list and
 * its sum agree on what counts. Amounts pass through truncatedAmount(), which fails on a malformed
 * value instead of counting it as 0.
 */
#include "suppliers/fournisseur_paiement_utils.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "suppliers/fournisseur_paiement_entry_keys.h"

#include <QHash>

#include <cmath>

namespace FPK = FournisseurPaiementEntryKeys;

namespace {

// A stored amount, whole or real, truncated toward zero; missing or null counts 0.
qint64 truncatedAmount(const docdb::Map& entry, const QString& key) {
    const docdb::Value v = entry.value(key);
    if (v.isNull()) return 0;
    // Whole numbers skip the double, which could not hold the largest ones exactly. Reals lose
    // their fraction: 12.9 gives 12 and -12.9 gives -12.
    if (v.isInt()) return v.toInt();
    if (v.isNumber() && std::isfinite(v.toDouble())) return qint64(std::trunc(v.toDouble()));
    throw records::RecordError(records::ErrorKeys::invalidField, key);
}

}  // namespace

namespace FournisseurPaiementUtils {

bool estActif(const docdb::Map& entry) { return !records::isExactlyTrue(entry, FPK::supprime); }

docdb::Array actifs(const docdb::Array& list) {
    docdb::Array out;
    for (const docdb::Value& v : list)
        if (v.isMap() && estActif(v.toMap())) out.push_back(v);
    return out;
}

// Entries of 500, 250.7 and a deleted 100 give 750. One malformed active amount fails the whole
// sum, so no partial figure is returned.
qint64 calculerMontantPaye(const docdb::Array& list) {
    qint64 sum = 0;
    for (const docdb::Value& v : list)
        if (v.isMap() && estActif(v.toMap())) sum += truncatedAmount(v.toMap(), FPK::montant);
    return sum;
}

std::optional<QString> deviseEtrangereLabel(const docdb::Map& entry, const QString& deviseBoutique) {
    const QString devise = records::textForm(entry.value(FPK::devise)).value_or(QString());
    if (devise.isEmpty() || devise == deviseBoutique) return std::nullopt;
    // Read after the currency test, so a malformed foreign amount on an entry in the shop's own
    // currency does not fail.
    const qint64 montant = truncatedAmount(entry, FPK::montantDevise);
    if (montant <= 0) return std::nullopt;
    return Money::moneyFormat(docdb::Value(montant), devise);
}

QString methodeLabel(const QString& methode) {
    static const QHash<QString, QString> keys{{QStringLiteral("Espèces"), QStringLiteral("po_method_cash")},
                                              {QStringLiteral("Virement"), QStringLiteral("po_method_transfer")},
                                              {QStringLiteral("Chèque"), QStringLiteral("po_method_cheque")},
                                              {QStringLiteral("Carte bancaire"), QStringLiteral("po_method_card")},
                                              {QStringLiteral("Mobile Money"), QStringLiteral("po_method_mobile_money")}};
    // "Chèque" is found and translated, while "Cash" is not among the keys and comes back
    // unchanged.
    const auto it = keys.find(methode);
    return it == keys.end() ? methode : AppTranslations::tr(*it);
}

}  // namespace FournisseurPaiementUtils
