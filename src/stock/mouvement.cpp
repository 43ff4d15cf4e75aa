#include "stock/mouvement.h"

#include "foundation/record_fields.h"

namespace {
const QString kDate = QStringLiteral("date");
const QString kBoutique = QStringLiteral("boutique");
const QString kEntreprise = QStringLiteral("entreprise");
const QString kType = QStringLiteral("type_mouvement");
const QString kLignes = QStringLiteral("lignes");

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
    m.date = records::textForm(map.value(kDate)).value_or(QStringLiteral("null"));
    m.note = records::textOr(map, QStringLiteral("note"), QString());
    const docdb::Value lignes = map.value(kLignes);
    if (!lignes.isNull() && !lignes.isArray())
        throw records::RecordError(records::ErrorKeys::invalidField, kLignes);
    if (lignes.isArray()) m.lignes = lignes.toArray();
    const std::optional<docdb::Map> boutique = records::optionalMap(map, kBoutique);
    if (!boutique) throw records::RecordError(records::ErrorKeys::missingField, kBoutique);
    m.boutique = *boutique;
    m.entreprise = records::optionalMap(map, kEntreprise);
    if (!m.entreprise) m.entreprise = records::optionalMap(m.boutique, kEntreprise);
    m.typeMouvement = records::textOr(map, kType, entree);
    return m;
}

docdb::Map Mouvement::toJson() const {
    return docdb::Map{{QStringLiteral("id"), id},
                      {kDate, date},
                      {kLignes, lignes},
                      {kEntreprise, entreprise ? docdb::Value(*entreprise) : docdb::Value()},
                      {kType, typeMouvement},
                      {kBoutique, boutique}};
}

std::pair<QString, QString> Mouvement::dayBounds(const QDate& first, const QDate& last) {
    // The end is exclusive: a save in the day's last millisecond carries microseconds too
    // ("…23:59:59.999123"), which an inclusive "23:59:59.999" bound would leave out.
    const QString midnight = QStringLiteral(" 00:00:00.000");
    return {dayText(first) + midnight, dayText(last.addDays(1)) + midnight};
}

docdb::Query Mouvement::paginate(const Utilisateur& user, const Filtre& filtre, docdb::Database db) {
    if (!user.entreprise)
        throw dorvik::Error(dorvik::Code::FailedPrecondition, dorvik::kUnknownErrorKey,
                            QStringLiteral("journal: the user has no enterprise"));
    docdb::Query q = db.collection(QStringLiteral("mouvements"));
    if (user.role && *user.role == QStringLiteral("Manager"))
        q = q.whereEqualTo(QStringLiteral("boutique.id"),
                           records::textForm(user.boutique.value(QStringLiteral("id"))).value_or(QString()));
    else
        q = q.whereEqualTo(QStringLiteral("boutique.entreprise.id"),
                           records::textForm(user.entreprise->value(QStringLiteral("id"))).value_or(QString()));
    if (filtre.boutiqueId && !filtre.boutiqueId->isEmpty())
        q = q.whereEqualTo(QStringLiteral("boutique.id"), *filtre.boutiqueId);
    if (filtre.typeMouvement && !filtre.typeMouvement->isEmpty()) q = q.whereEqualTo(kType, *filtre.typeMouvement);
    if (filtre.produitId && !filtre.produitId->isEmpty())
        q = q.where(QStringLiteral("produit_ids"), docdb::Filter::Op::ArrayContains, *filtre.produitId);
    if (filtre.jours) {
        const auto [from, until] = dayBounds(filtre.jours->first, filtre.jours->second);
        q = q.where(kDate, docdb::Filter::Op::Ge, from).where(kDate, docdb::Filter::Op::Lt, until);
    }
    return q.orderBy(kDate, true);
}
