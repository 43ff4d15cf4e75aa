#include "catalogue/produit.h"

#include "catalogue/barcode_integrity.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"

#include <QLoggingCategory>

namespace K = ProduitKeys;

namespace {
Q_LOGGING_CATEGORY(lcLookups, "dorvik.catalogue.lookups")

std::optional<Produit> readable(const docdb::DocumentSnapshot& doc) {
    try {
        return Produit::fromJson(doc.id(), doc.data());
    } catch (const records::RecordError& e) {
        qCWarning(lcLookups) << "skipped unreadable product" << doc.id() << "field" << e.field();
        return std::nullopt;
    }
}
}  // namespace

docdb::Query Produit::getByBoutique(const QString& boutiqueId) {
    return docdb::Database::instance().collection(K::collection).whereEqualTo(K::categorieBoutiqueId, boutiqueId);
}

QCoro::Task<std::optional<Produit>> Produit::findByBarcodeInBoutique(QString code, QString boutiqueId,
                                                                     std::optional<QString> excludeProductId) {
    code = code.trimmed();
    if (code.isEmpty()) co_return std::nullopt;
    // The code's keys once, not once per product.
    const QStringList wanted = BarcodeIntegrity::keys(code);
    if (wanted.isEmpty()) co_return std::nullopt;
    const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(getByBoutique(boutiqueId));
    for (const docdb::DocumentSnapshot& doc : snap.docs()) {
        if (excludeProductId && doc.id() == *excludeProductId) continue;
        const docdb::Value* stored = doc.data().find(K::codeBarres);
        if (!stored) continue;
        bool match = false;
        for (const docdb::Value& element : parseCodeBarres(*stored)) {
            const auto text = records::textForm(element);
            if (!text) continue;
            if (wanted.contains(*text)) {  // the usual case: stored as the scanned form
                match = true;
                break;
            }
            for (const QString& k : BarcodeIntegrity::keys(*text))
                if (wanted.contains(k)) {
                    match = true;
                    break;
                }
            if (match) break;
        }
        if (!match) continue;
        if (auto p = readable(doc)) co_return p;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Produit>> Produit::findByNameInBoutique(QString boutiqueId, QString name) {
    const QString wanted = name.trimmed().toLower();
    if (wanted.isEmpty()) co_return std::nullopt;
    const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(getByBoutique(boutiqueId));
    for (const docdb::DocumentSnapshot& doc : snap.docs()) {
        const auto nom = records::textForm(doc.data().value(K::nom));
        if (!nom || nom->trimmed().toLower() != wanted) continue;
        if (auto p = readable(doc)) co_return p;
    }
    co_return std::nullopt;
}
