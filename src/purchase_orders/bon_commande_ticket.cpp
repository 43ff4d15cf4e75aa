/*
 * Turns a purchase order into the plain data its ticket prints. of copies the order's own fields
 * and passes each stored line through ligneOf, which reads the numbers with wholeNumber. Nothing
 * is caught on the way, so the first bad field ends the conversion and the caller gets no partly
 * filled ticket.
 */
#include "purchase_orders/bon_commande_ticket.h"

#include "catalogue/produit_keys.h"
#include "foundation/record_fields.h"
#include "orders/commande.h"
#include "session/utilisateur_keys.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/fournisseur_keys.h"

#include <cmath>

namespace BonCommandeTicket {

namespace {

// An integer, or a real without a fraction.
qint64 wholeNumber(const docdb::Map& map, const QString& key) {
    // 3 and 3.0 both give 3; 2.5, a text or a missing value throws with the key's name.
    const docdb::Value v = map.value(key);
    if (v.isInt()) return v.toInt();
    // The finite test matters: infinity equals its own trunc and would otherwise reach a
    // conversion to qint64 that has no defined result.
    if (v.isDouble() && std::isfinite(v.toDouble()) && v.toDouble() == std::trunc(v.toDouble())) return qint64(v.toDouble());
    throw records::RecordError(records::ErrorKeys::invalidField, key);
}

PurchaseOrderTicket::Ligne ligneOf(const docdb::Value& value) {
    if (!value.isMap()) throw records::RecordError(records::ErrorKeys::invalidField, QStringLiteral("lignes"));
    const docdb::Map line = value.toMap();
    const std::optional<docdb::Map> produit = records::optionalMap(line, BonCommandeKeys::produit);
    if (!produit) throw records::RecordError(records::ErrorKeys::missingField, BonCommandeKeys::produit);
    PurchaseOrderTicket::Ligne l;
    l.produit = records::requiredText(*produit, ProduitKeys::nom);
    l.quantite = wholeNumber(line, BonCommandeKeys::quantite);
    // The quantity is kept twice: as a number and in its stored text form.
    l.quantiteTexte = records::textForm(line.value(BonCommandeKeys::quantite)).value_or(QString());
    l.prixUnitaire = Commande::parseMoneyField(line.value(BonCommandeKeys::prixUnitaire));
    l.total = wholeNumber(line, BonCommandeKeys::ligneTotal);
    const docdb::Value recue = line.value(BonCommandeKeys::quantiteRecue);
    // Left unset when no count is stored, so an order not yet received differs from one that
    // received 0.
    if (!recue.isNull()) l.quantiteRecue = records::textForm(recue).value_or(QString());
    return l;
}

}  // namespace

PurchaseOrderTicket of(const BonCommande& order) {
    PurchaseOrderTicket t;
    t.numero = order.numero;
    t.date = order.date;
    t.statut = BonCommande::statutLabel(order.statut);
    t.recu = order.statut == StatutBonCommande::recu;
    t.fournisseur = records::requiredText(order.fournisseur, FournisseurKeys::nom);
    t.fournisseurTelephone = records::optionalText(order.fournisseur, FournisseurKeys::telephone);
    t.lignes.reserve(order.lignes.size());
    for (const docdb::Value& value : order.lignes) t.lignes.push_back(ligneOf(value));
    t.total = order.total;
    t.note = order.note;
    t.dateReception = order.dateReception;
    // Unlike the supplier's name, a missing user name does not stop the ticket; it becomes empty.
    t.utilisateur = records::textForm(order.utilisateur.value(UtilisateurKeys::nom)).value_or(QString());
    t.boutique = order.boutique;
    return t;
}

}  // namespace BonCommandeTicket
