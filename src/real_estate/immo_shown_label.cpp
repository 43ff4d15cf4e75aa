/*
 * Turns a stored French label into the screen's wording through a key derived from the label's own
 * text.
 */
#include "real_estate/immo_shown_label.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"

namespace ImmoShownLabel {

// "Loyer + charges" becomes "loyer_charges": a run of other characters adds one underscore.
// Decomposition splits accents off their letters and they are dropped, so "Échéance" gives
// "echeance".
QString of(const QString& stored) {
    QString plain;
    for (const QChar c : stored.normalized(QString::NormalizationForm_D).toLower()) {
        if (c.isLetterOrNumber() && c.unicode() < 0x80) plain += c;
        else if (c.category() != QChar::Mark_NonSpacing && !plain.isEmpty() && !plain.endsWith(QLatin1Char('_'))) plain += QLatin1Char('_');
    }
    while (plain.endsWith(QLatin1Char('_'))) plain.chop(1);
    const QString key = QStringLiteral("immo_label_") + plain;
    // The fallback language's table decides whether a label is known.
    if (plain.isEmpty() || !AppTranslations::contains(AppTranslations::fallbackLocale, key)) return stored;
    return AppTranslations::tr(key);
}

QString periodicite(int mois) {
    if (mois == 1) return of(QStringLiteral("Mensuel"));
    if (mois == 12) return of(QStringLiteral("Annuel"));
    return CountText::tr(QStringLiteral("immo_label_tous_les_mois"), mois);
}

}  // namespace ImmoShownLabel
