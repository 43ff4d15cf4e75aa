#include "suppliers/bon_commande.h"

#include "foundation/record_fields.h"
#include "suppliers/bon_commande_keys.h"

namespace BCK = BonCommandeKeys;

namespace {

[[noreturn]] void fail(const QString& errorKey, const QString& field) { throw records::RecordError(errorKey, field); }

const docdb::Value& present(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = map.find(key);
    if (!v || v->isNull()) fail(records::ErrorKeys::missingField, key);
    return *v;
}

QDateTime requiredDate(const docdb::Map& map, const QString& key) {
    const docdb::Value& v = present(map, key);
    if (!v.isTimestamp()) fail(records::ErrorKeys::invalidField, key);
    return v.toDateTime();
}

std::optional<QDateTime> optionalDate(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isNull()) return std::nullopt;
    if (!v.isTimestamp()) fail(records::ErrorKeys::invalidField, key);
    return v.toDateTime();
}

qint64 requiredInt(const docdb::Map& map, const QString& key) {
    const docdb::Value& v = present(map, key);
    if (!v.isInt()) fail(records::ErrorKeys::invalidField, key);
    return v.toInt();
}

docdb::Map requiredMap(const docdb::Map& map, const QString& key) {
    const docdb::Value& v = present(map, key);
    if (!v.isMap()) fail(records::ErrorKeys::invalidField, key);
    return v.toMap();
}

docdb::Array requiredArray(const docdb::Map& map, const QString& key) {
    const docdb::Value& v = present(map, key);
    if (!v.isArray()) fail(records::ErrorKeys::invalidField, key);
    return v.toArray();
}

}  // namespace

QString BonCommande::statutCode(StatutBonCommande statut) {
    switch (statut) {
    case StatutBonCommande::enAttente: return QStringLiteral("enAttente");
    case StatutBonCommande::valide: return QStringLiteral("valide");
    case StatutBonCommande::recu: return QStringLiteral("recu");
    case StatutBonCommande::annule: return QStringLiteral("annule");
    }
    return {};
}

std::optional<StatutBonCommande> BonCommande::statutFromCode(const QString& code) {
    for (StatutBonCommande s : {StatutBonCommande::enAttente, StatutBonCommande::valide, StatutBonCommande::recu, StatutBonCommande::annule})
        if (code == statutCode(s)) return s;
    return std::nullopt;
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
    b.numero = records::requiredText(map, BCK::numero);
    b.date = requiredDate(map, BCK::date);
    b.dateReception = optionalDate(map, BCK::dateReception);
    b.dateOnly = requiredInt(map, BCK::dateOnly);
    const std::optional<StatutBonCommande> statut = statutFromCode(records::requiredText(map, BCK::statut));
    if (!statut) fail(records::ErrorKeys::invalidField, BCK::statut);
    b.statut = *statut;
    b.lignes = requiredArray(map, BCK::lignes);
    b.fournisseur = requiredMap(map, BCK::fournisseur);
    b.boutique = requiredMap(map, BCK::boutique);
    b.utilisateur = requiredMap(map, BCK::utilisateur);
    b.note = records::optionalText(map, BCK::note);
    b.total = requiredInt(map, BCK::total);
    const docdb::Value paiements = map.value(BCK::paiements);
    if (paiements.isArray()) b.paiements = paiements.toArray();
    else if (!paiements.isNull()) fail(records::ErrorKeys::invalidField, BCK::paiements);
    b.montantPaye = records::intOr(map, BCK::montantPaye, 0);
    b.montantRestant = records::intOr(map, BCK::montantRestant, b.total);
    b.stockApplied = records::isExactlyTrue(map, BCK::stockApplied);
    return b;
}

docdb::Map BonCommande::toJson() const {
    docdb::Map m;
    m.insert(BCK::numero, numero);
    m.insert(BCK::date, docdb::Value(date));
    m.insert(BCK::dateReception, dateReception ? docdb::Value(*dateReception) : docdb::Value());
    m.insert(BCK::dateOnly, dateOnly);
    m.insert(BCK::statut, statutCode(statut));
    m.insert(BCK::lignes, docdb::Value(lignes));
    m.insert(BCK::fournisseur, docdb::Value(fournisseur));
    m.insert(BCK::boutique, docdb::Value(boutique));
    m.insert(BCK::utilisateur, docdb::Value(utilisateur));
    m.insert(BCK::note, records::nullable(note));
    m.insert(BCK::total, total);
    m.insert(BCK::paiements, docdb::Value(paiements));
    m.insert(BCK::montantPaye, montantPaye);
    m.insert(BCK::montantRestant, montantRestant);
    m.insert(BCK::stockApplied, stockApplied);
    return m;
}
