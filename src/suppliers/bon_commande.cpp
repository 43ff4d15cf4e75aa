#include "suppliers/bon_commande.h"

#include "foundation/dates.h"
#include "foundation/record_fields.h"
#include "orders/commande.h"
#include "suppliers/bon_commande_keys.h"

namespace {

std::optional<QDateTime> readDate(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isTimestamp()) return v.toDateTime();
    if (v.isString()) {
        try {
            return Dates::parseIsoDateTime(v.toString());
        } catch (const std::invalid_argument&) {
            throw records::RecordError(records::ErrorKeys::invalidField, key);
        }
    }
    if (v.isNull()) return std::nullopt;
    throw records::RecordError(records::ErrorKeys::invalidField, key);
}

}  // namespace

StatutBonCommande BonCommande::statutFromCode(const QString& code) {
    if (code == QStringLiteral("valide")) return StatutBonCommande::valide;
    if (code == QStringLiteral("recu")) return StatutBonCommande::recu;
    if (code == QStringLiteral("annule")) return StatutBonCommande::annule;
    return StatutBonCommande::enAttente;
}

QString BonCommande::statutLabel(StatutBonCommande statut) {
    switch (statut) {
    case StatutBonCommande::enAttente: return QStringLiteral("En attente");
    case StatutBonCommande::valide: return QStringLiteral("Valide");
    case StatutBonCommande::recu: return QStringLiteral("Recu");
    case StatutBonCommande::annule: return QStringLiteral("Annule");
    }
    return {};
}

BonCommande BonCommande::fromJson(const QString& id, const docdb::Map& map) {
    BonCommande b;
    b.id = id;
    b.numero = records::textOr(map, BonCommandeKeys::numero, QString());
    b.date = readDate(map, BonCommandeKeys::date).value_or(QDateTime());
    b.dateReception = readDate(map, BonCommandeKeys::dateReception);
    b.statut = statutFromCode(records::textOr(map, BonCommandeKeys::statut, QString()));
    b.fournisseur = records::optionalMap(map, BonCommandeKeys::fournisseur).value_or(docdb::Map());
    b.boutique = records::optionalMap(map, BonCommandeKeys::boutique).value_or(docdb::Map());
    b.utilisateur = records::optionalMap(map, BonCommandeKeys::utilisateur);
    b.note = records::optionalText(map, BonCommandeKeys::note);
    b.total = Commande::parseMoneyField(map.value(BonCommandeKeys::total));
    const docdb::Value lignes = map.value(BonCommandeKeys::lignes);
    if (lignes.isArray()) b.lignes = lignes.toArray();
    else if (!lignes.isNull()) throw records::RecordError(records::ErrorKeys::invalidField, BonCommandeKeys::lignes);
    return b;
}
