/*
 * Prepares what a supplier's detail screen shows from the documents already read: one list of
 * deliveries and orders, and from it the payments, the receipts and the texts of the deletion
 * traces. The snapshots become typed records first, and the payment and receipt lists are drawn
 * from those records. Entries are copied and labelled with the document they came from, so that a
 * later action can find its way back. Nothing here reads or writes the database.
 */
#include "suppliers/fournisseur_detail_documents.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/record_fields.h"
#include "session/utilisateur_keys.h"
#include "suppliers/fournisseur_paiement_entries.h"
#include "suppliers/fournisseur_paiement_entry_keys.h"
#include "suppliers/fournisseur_paiement_utils.h"
#include "suppliers/livraison_fournisseur_keys.h"
#include "suppliers/trace_fournisseur_keys.h"

#include <QDebug>

#include <algorithm>

namespace FournisseurDetailDocuments {

namespace {
namespace FddRk = FournisseurRecuEntryKeys;
namespace FddPk = FournisseurPaiementEntryKeys;
namespace FddTk = TraceFournisseurKeys;

QDateTime fddDateOr(const docdb::Value& v, const QDateTime& fallback) { return v.isTimestamp() ? v.toDateTime() : fallback; }

// An entry without a usable date counts as now and so comes before older ones. The caller's single
// now serves all comparisons; reading the clock inside them could give the sort inconsistent
// answers.
void fddNewestFirst(std::vector<docdb::Map>& list, const QDateTime& now) {
    std::stable_sort(list.begin(), list.end(),
                     [&now](const docdb::Map& a, const docdb::Map& b) { return datePaiement(a, now) > datePaiement(b, now); });
}

void fddGather(std::vector<docdb::Map>& out, const docdb::Array& list, const QString& id, const QString& type, const QString& numero) {
    // With three entries of which the second is deleted, the third is still handled as position 2.
    for (int i = 0; i < int(list.size()); ++i) {
        const docdb::Value& v = list[size_t(i)];
        if (!v.isMap()) continue;
        docdb::Map entry = v.toMap();
        if (!FournisseurPaiementUtils::estActif(entry)) continue;
        // The position counts every entry, deleted ones too: it is what the deletion finds it by.
        entry.insert(PaiementCles::paiementKey, FournisseurPaiementEntries::clePaiement(entry, i));
        // These labels go on the copy; the record's own payment list stays as it was stored.
        entry.insert(PaiementCles::documentId, id);
        entry.insert(PaiementCles::documentType, type);
        entry.insert(PaiementCles::documentNumero, numero);
        out.push_back(std::move(entry));
    }
}
}  // namespace

// In these accessors the delivery is looked at first, then the order. The list built by
// documents() sets exactly one of them; with neither, the answer is an empty text or 0.
QString DocumentLivraison::id() const { return livraison ? livraison->id : bonCommande ? bonCommande->id : QString(); }
QString DocumentLivraison::numero() const { return livraison ? livraison->numero : bonCommande ? bonCommande->numero : QString(); }
qint64 DocumentLivraison::total() const { return livraison ? livraison->total : bonCommande ? bonCommande->total : 0; }
qint64 DocumentLivraison::montantPaye() const { return livraison ? livraison->montantPaye : bonCommande ? bonCommande->montantPaye : 0; }
qint64 DocumentLivraison::montantRestant() const {
    return livraison ? livraison->montantRestant : bonCommande ? bonCommande->montantRestant : 0;
}
// For display: an order shows its reception date once it has one. Sorting uses date instead, so
// the dates shown may not run strictly downwards.
QDateTime DocumentLivraison::dateAffichee() const {
    if (bonCommande && bonCommande->dateReception) return *bonCommande->dateReception;
    return date;
}

// The test for nothing paid comes first, so a document with total 0 reads as unpaid, but with
// false as its second value because nothing remains. With 4000 paid and 6000 remaining it is
// partly paid and true; with 10000 paid and 0 remaining, paid and false.
PaiementBadge badge(qint64 montantPaye, qint64 montantRestant) {
    // In the screen's language.
    if (montantPaye == 0) return {AppTranslations::tr(QStringLiteral("purchase_order_unpaid")), montantRestant > 0};
    if (montantRestant <= 0) return {AppTranslations::tr(QStringLiteral("purchase_order_paid")), false};
    return {AppTranslations::tr(QStringLiteral("purchase_order_partly_paid")), true};
}

std::vector<DocumentLivraison> documents(const std::vector<docdb::DocumentSnapshot>& livraisons,
                                         const std::vector<docdb::DocumentSnapshot>& bons) {
    std::vector<DocumentLivraison> out;
    for (const docdb::DocumentSnapshot& d : livraisons) {
        if (records::isExactlyTrue(d.data(), LivraisonFournisseurKeys::supprime)) continue;
        // Each record has its own try, so one that cannot be read is logged and left out while the
        // others are still shown.
        try {
            LivraisonFournisseur l = LivraisonFournisseur::fromJson(d.id(), d.data());
            // Taken before the record is moved into the list: the braces are evaluated in order,
            // so reading l.date after the move would read a moved-from record.
            const QDateTime date = l.date;
            out.push_back({std::move(l), std::nullopt, date});
        } catch (const std::exception& e) {
            qWarning().noquote() << "supplier delivery" << d.id() << "unreadable:" << e.what();
        }
    }
    for (const docdb::DocumentSnapshot& d : bons) {
        try {
            BonCommande b = BonCommande::fromJson(d.id(), d.data());
            const QDateTime date = b.date;
            out.push_back({std::nullopt, std::move(b), date});
        } catch (const std::exception& e) {
            qWarning().noquote() << "purchase order" << d.id() << "unreadable:" << e.what();
        }
    }
    // Newest first. Deliveries were added first and the sort is stable, so at equal dates they
    // stay ahead of orders.
    std::stable_sort(out.begin(), out.end(), [](const DocumentLivraison& a, const DocumentLivraison& b) { return a.date > b.date; });
    return out;
}

QDateTime datePaiement(const docdb::Map& entry, const QDateTime& now) { return fddDateOr(entry.value(FddPk::date), now); }

std::vector<docdb::Map> paiements(const std::vector<DocumentLivraison>& documents, const QDateTime& now) {
    std::vector<docdb::Map> out;
    // Two passes, deliveries then orders, so that payments of the same date keep that order
    // through the stable sort.
    for (const DocumentLivraison& d : documents)
        if (d.livraison) fddGather(out, d.livraison->paiements, d.livraison->id, FddTk::typeLivraison, d.livraison->numero);
    for (const DocumentLivraison& d : documents)
        if (d.bonCommande) fddGather(out, d.bonCommande->paiements, d.bonCommande->id, FddTk::typeBonCommande, d.bonCommande->numero);
    fddNewestFirst(out, now);
    return out;
}

std::vector<RecuItem> recusDe(const LivraisonFournisseur& livraison) {
    std::vector<RecuItem> out;
    for (const docdb::Value& v : livraison.recus) {
        if (!v.isMap()) continue;
        const docdb::Map& e = v.toMap();
        if (!FournisseurPaiementUtils::estActif(e)) continue;
        RecuItem item;
        item.nom = records::textForm(e.value(FddRk::nom)).value_or(QString());
        item.url = records::textForm(e.value(FddRk::url)).value_or(QString());
        item.livraisonNumero = livraison.numero;
        item.livraisonId = livraison.id;
        // Together with the delivery's id, this key is how retirerRecu recognises the receipt.
        item.cle = FournisseurPaiementEntries::cleRecu(e);
        // A receipt with no usable date takes its delivery's, so its place in the list does not
        // depend on the current time.
        item.date = fddDateOr(e.value(FddRk::date), livraison.date);
        out.push_back(std::move(item));
    }
    return out;
}

std::vector<RecuItem> recus(const std::vector<DocumentLivraison>& documents) {
    std::vector<RecuItem> out;
    for (const DocumentLivraison& d : documents)
        if (d.livraison)
            for (RecuItem& item : recusDe(*d.livraison)) out.push_back(std::move(item));
    std::stable_sort(out.begin(), out.end(), [](const RecuItem& a, const RecuItem& b) { return a.date > b.date; });
    return out;
}

// Updates both lists the screen holds, so the receipt leaves the view without a new read. item
// must not be a reference into recus, because it is read again after the erase.
void retirerRecu(std::vector<RecuItem>& recus, std::vector<DocumentLivraison>& documents, const RecuItem& item) {
    std::erase_if(recus, [&item](const RecuItem& r) { return r.livraisonId == item.livraisonId && r.cle == item.cle; });
    for (DocumentLivraison& d : documents) {
        if (!d.livraison || d.livraison->id != item.livraisonId) continue;
        for (docdb::Value& v : d.livraison->recus) {
            if (!v.isMap()) continue;
            // A copy is changed and then put back into the array. The entry is marked and not
            // erased, so the other receipts keep their positions.
            docdb::Map e = v.toMap();
            if (FournisseurPaiementEntries::cleRecu(e) != item.cle) continue;
            e.insert(FddRk::supprime, true);
            v = docdb::Value(std::move(e));
        }
    }
}

QString traceActionLabel(const QString& action) {
    if (action == FddTk::suppressionLivraison) return AppTranslations::tr(trKey("trace_delete_delivery"));
    if (action == FddTk::suppressionPaiement) return AppTranslations::tr(trKey("trace_delete_payment"));
    if (action == FddTk::suppressionRecu) return AppTranslations::tr(trKey("trace_delete_receipt"));
    // An action with no label is shown by its stored name, so the trace still says something.
    return action;
}

QString traceDetail(const docdb::Map& trace, const QDateTime& now) {
    const QString numero = records::textForm(trace.value(FddTk::documentNumero)).value_or(QString());
    // A trace without a usable date shows the current one.
    const QDateTime at = fddDateOr(trace.value(FddTk::date), now);
    return numero + QStringLiteral(" • ") + Dates::dateFormat(at.toString(Qt::ISODate));
}

std::optional<QString> traceAuteur(const docdb::Map& trace) {
    const docdb::Value user = trace.value(FddTk::utilisateur);
    if (!user.isMap()) return std::nullopt;
    const std::optional<QString> nom = records::textForm(user.toMap().value(UtilisateurKeys::nom));
    // An empty name counts as no author, so the caller has one case to handle.
    if (!nom || nom->isEmpty()) return std::nullopt;
    return nom;
}

}  // namespace FournisseurDetailDocuments
