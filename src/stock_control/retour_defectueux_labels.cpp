/*
 * Builds a translation key from a fixed prefix and the stored name of a reason or compensation,
 * and returns its translated text.
 */
#include "stock_control/retour_defectueux_labels.h"

#include "foundation/app_translations.h"

namespace RetourDefectueuxLabels {

namespace {
// Prefixes, not keys: every key they make is in both tables.
const QString kRetourMotifPrefix = QStringLiteral("retour_def_motif_");
const QString kRetourCompPrefix = QStringLiteral("retour_def_comp_");
const QString kRetourHintSuffix = QStringLiteral("_hint");
}  // namespace

QString motif(MotifRetourDefectueux m) { return AppTranslations::tr(kRetourMotifPrefix + RetourDefectueux::motifName(m)); }

QString compensation(CompensationRetourDefectueux c) {
    return AppTranslations::tr(kRetourCompPrefix + RetourDefectueux::compensationName(c));
}

// The key is the compensation's own key with "_hint" after it, so changing a stored name moves
// both lookups.
QString compensationHint(CompensationRetourDefectueux c) {
    return AppTranslations::tr(kRetourCompPrefix + RetourDefectueux::compensationName(c) + kRetourHintSuffix);
}

}  // namespace RetourDefectueuxLabels
