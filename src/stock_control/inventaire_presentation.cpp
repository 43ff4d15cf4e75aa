#include "stock_control/inventaire_presentation.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/record_fields.h"
#include "session/boutique_keys.h"
#include "session/utilisateur_keys.h"

namespace {
QString inventaireCell(const QString& s) { return s.trimmed().isEmpty() ? QStringLiteral("—") : s; }
}  // namespace

namespace InventairePresentation {

QString date(const Inventaire& i) { return Dates::dateFormat(i.date.toString(Qt::ISODate)); }
QString boutique(const Inventaire& i) { return records::textForm(i.boutique.value(BoutiqueKeys::nom)).value_or(QString()); }
QString utilisateur(const Inventaire& i) { return records::textForm(i.utilisateur.value(UtilisateurKeys::nom)).value_or(QString()); }
QString note(const Inventaire& i) { return i.note && !i.note->trimmed().isEmpty() ? *i.note : QString(); }

QString articles(const Inventaire& i) {
    return QString::number(std::max<qint64>(i.nombreLignes, qint64(i.lignes.size()))) + QLatin1Char(' ') + AppTranslations::tr(QStringLiteral("articles"));
}

QStringList cardLines(const Inventaire& i) {
    return {QStringLiteral("Date: ") + date(i), QStringLiteral("Boutique: ") + boutique(i), QStringLiteral("Utilisateur: ") + utilisateur(i)};
}

QStringList tableCells(const Inventaire& i) {
    const QString n = note(i);
    return {inventaireCell(date(i)), inventaireCell(boutique(i)), inventaireCell(utilisateur(i)),
            n.isEmpty() ? AppTranslations::tr(QStringLiteral("no_note")) : n.simplified(), articles(i)};
}

QString detailNote(const Inventaire& i) {
    const QString n = note(i);
    return n.isEmpty() ? QStringLiteral("Aucune note") : QStringLiteral("Note: ") + n;
}

}  // namespace InventairePresentation
