/*
 * Works out what one delivery or order adds to its supplier's balance, and converts that balance
 * to and from the supplier's stored fields. partOfLivraison() and partOfBon() decide whether a
 * document counts, then partOf() takes its figures. A full count is written with counted(), which
 * sets the mark; later changes are differences of parts, written with increments(). read() gives
 * figures only where the mark is set.
 */
#include "suppliers/fournisseur_solde.h"

#include "foundation/record_fields.h"
#include "suppliers/bon_commande.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/fournisseur_paiement_utils.h"
#include "suppliers/livraison_fournisseur_keys.h"

namespace LFK = LivraisonFournisseurKeys;
namespace BCK = BonCommandeKeys;

FournisseurSolde& FournisseurSolde::operator+=(const FournisseurSolde& o) {
    totalAchats += o.totalAchats;
    totalPaye += o.totalPaye;
    montantDu += o.montantDu;
    nbLivraisonsImpayees += o.nbLivraisonsImpayees;
    nbBonsImpayes += o.nbBonsImpayes;
    return *this;
}

// Results below 0 are normal here, since a difference between two parts is itself a
// FournisseurSolde.
FournisseurSolde& FournisseurSolde::operator-=(const FournisseurSolde& o) {
    totalAchats -= o.totalAchats;
    totalPaye -= o.totalPaye;
    montantDu -= o.montantDu;
    nbLivraisonsImpayees -= o.nbLivraisonsImpayees;
    nbBonsImpayes -= o.nbBonsImpayes;
    return *this;
}

namespace FournisseurSoldeTenu {

namespace {

// A missing or non-numeric figure counts 0, so reading a supplier does not fail on it.
qint64 numberAt(const docdb::Map& m, const QString& key) {
    const docdb::Value v = m.value(key);
    return v.isNumber() ? records::wholeNumber(v) : 0;
}

// The member pointer says which unpaid count to raise, which lets both kinds share this body.
// Orders are read with the delivery keys too, so the two must store these fields under the same
// names.
FournisseurSolde partOf(const docdb::Map& d, int FournisseurSolde::*unpaid) {
    FournisseurSolde part;
    const docdb::Value paiements = d.value(LFK::paiements);
    const qint64 restant = records::wholeNumber(d.value(LFK::montantRestant));
    part.totalAchats = records::wholeNumber(d.value(LFK::total));
    part.totalPaye = FournisseurPaiementUtils::calculerMontantPaye(paiements.isArray() ? paiements.toArray() : docdb::Array());
    // What is due comes from the stored remaining, not from total minus payments. A total of 10000
    // with 4000 paid and 6000 remaining gives 10000, 4000, 6000 and one unpaid document; a
    // remaining of 0 or less adds no debt and no count.
    if (restant >= 1) {
        part.montantDu = restant;
        part.*unpaid = 1;
    }
    return part;
}

}  // namespace

const QStringList& fields() {
    static const QStringList all{totalAchats, totalPaye, montantDu, nbLivraisonsImpayees, nbBonsImpayes, tenu};
    return all;
}

FournisseurSolde stored(const docdb::Map& f) {
    // The values are matched by position, so their order must follow the struct's declaration.
    return FournisseurSolde{numberAt(f, totalAchats), numberAt(f, totalPaye), numberAt(f, montantDu),
                            int(numberAt(f, nbLivraisonsImpayees)), int(numberAt(f, nbBonsImpayes))};
}

bool isKept(const docdb::Map& f) { return records::isExactlyTrue(f, tenu); }

std::optional<FournisseurSolde> read(const docdb::Map& f) {
    if (!isKept(f)) return std::nullopt;
    return stored(f);
}

docdb::Map counted(const FournisseurSolde& s) {
    return docdb::Map{{totalAchats, s.totalAchats},
                      {totalPaye, s.totalPaye},
                      {montantDu, s.montantDu},
                      {nbLivraisonsImpayees, qint64(s.nbLivraisonsImpayees)},
                      {nbBonsImpayes, qint64(s.nbBonsImpayes)},
                      {tenu, true}};
}

// A payment of 2500 that leaves the document unpaid gives two increments, +2500 paid and -2500
// due. The mark is left out, because a change does not prove that a full count was made.
docdb::Map increments(const FournisseurSolde& d) {
    docdb::Map out;
    const auto add = [&](const QString& key, qint64 by) {
        if (by != 0) out.insert(key, docdb::FieldValue::increment(by));
    };
    add(totalAchats, d.totalAchats);
    add(totalPaye, d.totalPaye);
    add(montantDu, d.montantDu);
    add(nbLivraisonsImpayees, d.nbLivraisonsImpayees);
    add(nbBonsImpayes, d.nbBonsImpayes);
    return out;
}

FournisseurSolde partOfLivraison(const docdb::Map& l) {
    if (l.value(LFK::supprime) == docdb::Value(true)) return {};
    return partOf(l, &FournisseurSolde::nbLivraisonsImpayees);
}

FournisseurSolde partOfBon(const docdb::Map& b) {
    const docdb::Value statut = b.value(BCK::statut);
    // An order without a statut counts as received.
    if (!statut.isNull() && statut != docdb::Value(BonCommande::statutCode(StatutBonCommande::recu))) return {};
    return partOf(b, &FournisseurSolde::nbBonsImpayes);
}

QString fournisseurOf(const docdb::Map& document) {
    const docdb::Value* id = document.findPath(LFK::fournisseurId);
    return id ? records::textForm(*id).value_or(QString()) : QString();
}

}  // namespace FournisseurSoldeTenu
