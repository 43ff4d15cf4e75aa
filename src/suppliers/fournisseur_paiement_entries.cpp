/*
 * Builds the maps stored for supplier payments, marks payment or receipt entries as deleted and
 * derives the amounts saved beside a payment list. The functions keep no state: each works on
 * copies of what it is given and returns the result, which the caller has to write. The list
 * returned by marquer keeps the length and order of its input, because the key of a payment
 * without an id depends on its position.
 */
#include "suppliers/fournisseur_paiement_entries.h"

#include "foundation/record_fields.h"
#include "suppliers/fournisseur_paiement_entry_keys.h"
#include "suppliers/fournisseur_paiement_utils.h"
#include "suppliers/livraison_fournisseur_keys.h"

#include <QUuid>

#include <algorithm>

namespace PEK = FournisseurPaiementEntryKeys;

namespace FournisseurPaiementEntries {

docdb::Map paiement(const NouveauPaiement& p, const QDateTime& now, const docdb::Map& user) {
    docdb::Map e;
    e.insert(PEK::id, QUuid::createUuid().toString(QUuid::WithoutBraces));
    e.insert(PEK::montant, p.montant);
    e.insert(PEK::methode, p.methode);
    e.insert(PEK::reference, records::nullable(p.reference));
    e.insert(PEK::note, records::nullable(p.note));
    e.insert(PEK::date, docdb::Value(now));
    e.insert(PEK::utilisateur, docdb::Value(user));
    e.insert(PEK::supprime, false);
    if (p.devise) e.insert(PEK::devise, *p.devise);
    if (p.montantDevise) e.insert(PEK::montantDevise, *p.montantDevise);
    if (p.taux) e.insert(PEK::taux, *p.taux);
    return e;
}

QString clePaiement(const docdb::Map& entry, int index) {
    // An id that is present but has no text form gives an empty key, not a "legacy_" one.
    const docdb::Value id = entry.value(PEK::id);
    if (!id.isNull()) return records::textForm(id).value_or(QString());
    return QStringLiteral("legacy_") + QString::number(index);
}

QString cleRecu(const docdb::Map& entry) {
    const docdb::Value id = entry.value(FournisseurRecuEntryKeys::id);
    return records::textForm(id.isNull() ? entry.value(FournisseurRecuEntryKeys::url) : id).value_or(QString());
}

Marquage marquer(const docdb::Array& list, Sorte sorte, const QString& key, const QDateTime& now, const docdb::Map& user) {
    Marquage m;
    for (int i = 0; i < int(list.size()); ++i) {
        const docdb::Value& v = list[size_t(i)];
        // Elements that are not maps are copied through unchanged, so the third element is still
        // "legacy_2" in the new list.
        if (!v.isMap()) {
            m.list.push_back(v);
            continue;
        }
        docdb::Map entry = v.toMap();
        const QString cle = sorte == Sorte::paiement ? clePaiement(entry, i) : cleRecu(entry);
        if (cle == key) {
            // Taken before the inserts below, so it holds the entry unmarked. Later entries with
            // the same key are marked too, but avant and apres stay with the first; both stay
            // empty when nothing matches.
            if (!m.avant) m.avant = entry;
            entry.insert(PEK::supprime, true);
            entry.insert(PEK::dateSuppression, docdb::Value(now));
            entry.insert(PEK::supprimePar, docdb::Value(user));
            if (!m.apres) m.apres = entry;
        }
        m.list.push_back(docdb::Value(std::move(entry)));
    }
    return m;
}

docdb::Map montants(const docdb::Array& paiements, qint64 total) {
    const qint64 paye = FournisseurPaiementUtils::calculerMontantPaye(paiements);
    docdb::Map m;
    m.insert(LivraisonFournisseurKeys::paiements, docdb::Value(paiements));
    m.insert(LivraisonFournisseurKeys::montantPaye, paye);
    // With a total of 100 and 130 paid, the remaining is 0 while the paid amount stays 130.
    m.insert(LivraisonFournisseurKeys::montantRestant, std::max<qint64>(total - paye, 0));
    return m;
}

}  // namespace FournisseurPaiementEntries
