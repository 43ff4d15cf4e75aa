/*
 * Turns a stored journal record into a Mouvement and back, and builds the filtered query that
 * lists such records. Reading is lenient about an absent date, note, lines or type but refuses a
 * record without a shop. The query first limits results by the user's role, then adds the caller's
 * filters, and compares days as text through dayBounds.
 */
#include "stock/mouvement.h"

#include "foundation/record_fields.h"
#include "session/boutique_keys.h"
#include "session/entreprise_keys.h"
#include "stock/mouvement_keys.h"

namespace {
// Month and day are padded to two digits so that text order matches date order: "2025-03-09" sorts
// before "2025-03-10".
QString dayText(const QDate& d) {
    return QStringLiteral("%1-%2-%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}
}  // namespace

Mouvement Mouvement::fromJson(const QString& id, const docdb::Map& map) {
    Mouvement m;
    m.id = id;
    // A date without a text form becomes the text "null" instead of failing the whole record.
    m.date = records::textForm(map.value(MouvementKeys::date)).value_or(QStringLiteral("null"));
    m.note = records::textOr(map, MouvementKeys::note, QString());
    const docdb::Value lignes = map.value(MouvementKeys::lignes);
    // Null or absent lines leave the array empty; a value of another kind is an error.
    if (!lignes.isNull() && !lignes.isArray())
        throw records::RecordError(records::ErrorKeys::invalidField, MouvementKeys::lignes);
    if (lignes.isArray()) m.lignes = lignes.toArray();
    const std::optional<docdb::Map> boutique = records::optionalMap(map, MouvementKeys::boutique);
    if (!boutique) throw records::RecordError(records::ErrorKeys::missingField, MouvementKeys::boutique);
    m.boutique = *boutique;
    m.entreprise = records::optionalMap(map, MouvementKeys::entreprise);
    // Needs m.boutique set above: the enterprise held inside the shop stands in when the record
    // has none of its own.
    if (!m.entreprise) m.entreprise = records::optionalMap(m.boutique, MouvementKeys::entreprise);
    m.typeMouvement = records::textOr(map, MouvementKeys::typeMouvement, entree);
    return m;
}

docdb::Map Mouvement::toJson() const {
    return docdb::Map{{QStringLiteral("id"), id},
                      {MouvementKeys::date, date},
                      {MouvementKeys::lignes, lignes},
                      {MouvementKeys::entreprise, entreprise ? docdb::Value(*entreprise) : docdb::Value()},
                      {MouvementKeys::typeMouvement, typeMouvement},
                      {MouvementKeys::boutique, boutique}};
}

std::pair<QString, QString> Mouvement::dayBounds(const QDate& first, const QDate& last) {
    // The end is exclusive: a save in the day's last millisecond carries microseconds too
    // ("…23:59:59.999123"), which an inclusive "23:59:59.999" bound would leave out.
    const QString midnight = QStringLiteral(" 00:00:00.000");
    // For 31 December 2024 alone the bounds are "2024-12-31 00:00:00.000" and "2025-01-01
    // 00:00:00.000"; addDays handles the change of month or year.
    return {dayText(first) + midnight, dayText(last.addDays(1)) + midnight};
}

docdb::Query Mouvement::paginate(const Utilisateur& user, const Filtre& filtre, docdb::Database db) {
    if (!user.entreprise)
        throw dorvik::Error(dorvik::Code::FailedPrecondition, dorvik::kUnknownErrorKey,
                            QStringLiteral("journal: the user has no enterprise"));
    docdb::Query q = db.collection(MouvementKeys::collection);
    // Exactly "Manager" narrows to the user's shop; another role, or none, gets the whole
    // enterprise.
    if (user.role && *user.role == QStringLiteral("Manager"))
        q = q.whereEqualTo(MouvementKeys::boutiqueId,
                           records::textForm(user.boutique.value(BoutiqueKeys::id)).value_or(QString()));
    else
        q = q.whereEqualTo(MouvementKeys::boutiqueEntrepriseId,
                           records::textForm(user.entreprise->value(EntrepriseKeys::id)).value_or(QString()));
    if (filtre.boutiqueId && !filtre.boutiqueId->isEmpty())
        q = q.whereEqualTo(MouvementKeys::boutiqueId, *filtre.boutiqueId);
    if (filtre.typeMouvement && !filtre.typeMouvement->isEmpty()) q = q.whereEqualTo(MouvementKeys::typeMouvement, *filtre.typeMouvement);
    if (filtre.produitId && !filtre.produitId->isEmpty())
        q = q.where(MouvementKeys::produitIds, docdb::Filter::Op::ArrayContains, *filtre.produitId);
    if (filtre.jours) {
        const auto [from, until] = dayBounds(filtre.jours->first, filtre.jours->second);
        q = q.where(MouvementKeys::date, docdb::Filter::Op::Ge, from).where(MouvementKeys::date, docdb::Filter::Op::Lt, until);
    }
    return q.orderBy(MouvementKeys::date, true);
}
