/*
 * Splits a count's lines over as many documents as their encoded size needs and puts them together
 * again. queue() keeps the first part in the count's own document and numbers the others from 1;
 * partsOf() rebuilds those names from the stored number of parts, and read() joins them in that
 * order. The naming and the two count fields must therefore stay the same on both sides.
 */
#include "stock/inventaire_lignes.h"

#include "catalogue/produit_keys.h"
#include "docdb/value_codec.h"
#include "foundation/offline_safe.h"
#include "stock/inventaire_keys.h"
#include "stock/stock_error.h"

namespace IK = InventaireKeys;

namespace InventaireLignes {

docdb::Map produit(const Produit& p) {
    // Without the whole map built first: a count of a large shop makes thousands of lines.
    return docdb::Map{{ProduitKeys::id, p.id}, {ProduitKeys::nom, p.nom}, {ProduitKeys::image, p.image}, {ProduitKeys::prixAchat, p.prixAchat}};
}

void queue(LedgerBatch& ledger, const docdb::DocumentReference& ref, docdb::Map inventaire, const docdb::Array& lignes,
           bool create) {
    // Starts with one part, so a count without lines still gets an empty list.
    std::vector<docdb::Array> parts(1);
    qsizetype bytes = 0;
    // Most counts fit whole: one measure of all their lines, none of each.
    if (docdb::codec::encodeValue(docdb::Value(lignes)).size() <= kBytesPerDocument) {
        parts.front() = lignes;
    } else {
        for (const docdb::Value& l : lignes) {
            const qsizetype size = docdb::codec::encodeValue(l).size();
            // With three lines of 200 KiB, the third would bring 400 to 600, above 512, and opens
            // a second part. A single line above the limit goes alone into a part, and the
            // emptiness test prevents an empty part before it.
            if (bytes + size > kBytesPerDocument && !parts.back().empty()) {
                parts.emplace_back();
                bytes = 0;
            }
            parts.back().push_back(l);
            bytes += size;
        }
    }
    inventaire.insert(IK::lignes, docdb::Value(parts.front()));
    if (parts.size() > 1) {
        // Counts only the documents under the count: three parts store 2. A count that fits has no
        // such field, which partsOf() takes as no further documents.
        inventaire.insert(IK::lignesDocuments, qint64(parts.size() - 1));
        inventaire.insert(IK::nombreLignes, qint64(lignes.size()));
    }
    // The count first: a part is its count's, which the shared server checks it by.
    if (create) ledger.create(ref, inventaire);
    else ledger.set(ref, inventaire);
    const docdb::CollectionReference under = ref.collection(IK::lignesCollection);
    for (size_t i = 1; i < parts.size(); ++i)
        ledger.set(under.doc(QString::number(i)), docdb::Map{{IK::lignes, docdb::Value(parts[i])}});
}

std::vector<docdb::DocumentReference> partsOf(const docdb::DocumentReference& ref, const docdb::Map& stored) {
    const docdb::Value n = stored.value(IK::lignesDocuments);
    std::vector<docdb::DocumentReference> out;
    if (!n.isInt()) return out;
    const docdb::CollectionReference under = ref.collection(IK::lignesCollection);
    // The cap bounds the list whatever number is stored; zero or less gives an empty list.
    for (qint64 i = 1; i <= std::min<qint64>(n.toInt(), docdb::WriteBatch::kMaxWrites); ++i) out.push_back(under.doc(QString::number(i)));
    return out;
}

QCoro::Task<docdb::Array> read(WriteGuardService& guard, docdb::DocumentReference ref, docdb::Map stored) {
    const docdb::Value own = stored.value(IK::lignes);
    docdb::Array out = own.isArray() ? own.toArray() : docdb::Array();
    std::vector<docdb::DocumentReference> parts = partsOf(ref, stored);
    if (parts.empty()) co_return out;
    auto reading = getDocsOfflineSafe(guard, std::move(parts));
    const std::vector<docdb::DocumentSnapshot> snaps = co_await reading;
    // The lines are appended in snapshot order, so the snapshots must follow the order of the
    // references.
    for (const docdb::DocumentSnapshot& s : snaps) {
        const docdb::Value more = s.exists() ? s.get(IK::lignes) : docdb::Value();
        if (!more.isArray()) throw StockError(StockErrors::batchFailed);
        for (const docdb::Value& l : more.toArray()) out.push_back(l);
    }
    co_return out;
}

}  // namespace InventaireLignes
