/*
 * Finds products in the document database by shop, id, barcode or name, and uploads their
 * storefront pictures. The barcode and name searches build on the shop query of getByBoutique,
 * read it through getQueryOfflineSafe and test the raw stored field first; a Produit is rebuilt
 * only for a document that passes. One that can't be rebuilt is logged and skipped, and the search
 * goes on with the next candidate.
 */
#include "catalogue/produit.h"

#include "catalogue/barcode_integrity.h"
#include "catalogue/catalogue_storage.h"
#include "catalogue/conditionnement_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "platform/file_storage.h"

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

docdb::Query Produit::getByBoutique(const docdb::Database& db, const QString& boutiqueId) {
    return db.collection(K::collection).whereEqualTo(K::categorieBoutiqueId, boutiqueId);
}

QCoro::Task<docdb::DocumentSnapshot> Produit::find(docdb::Database db, QString id) {
    co_return co_await findStream(db, id).get();
}

docdb::DocumentReference Produit::findStream(const docdb::Database& db, const QString& id) {
    return db.collection(K::collection).doc(id);
}

// The first stored packaging stands when it is a map. Otherwise a single unit is made from the
// product itself: for id "p1" it is "p1_unite", with quantity 1 and the product's own price. A
// wholesale price or threshold the product lacks is left out, not stored as null.
docdb::Map Produit::primaryConditionnement() const {
    if (!conditionnements.empty() && conditionnements.front().isMap()) return conditionnements.front().toMap();
    docdb::Map unit;
    unit.insert(K::id, id + QStringLiteral("_unite"));
    unit.insert(K::nom, ProduitDefaults::uniteNom);
    unit.insert(ConditionnementKeys::quantite, 1);
    unit.insert(ConditionnementKeys::totalUnite, 1);
    unit.insert(K::prixVente, prixVente);
    unit.insert(ConditionnementKeys::uniteBase, docdb::Value());
    if (prixGros) unit.insert(K::prixGros, *prixGros);
    if (seuilGros) unit.insert(K::seuilGros, *seuilGros);
    return unit;
}

QString Produit::vitrineImagePath(const QString& produitId, int n) {
    return QStringLiteral("images/produits/%1/vitrine_%2.jpg").arg(produitId).arg(n);
}

QCoro::Task<std::optional<QString>> Produit::uploadVitrineImage(platform::FileStorage* files, QString localFile, int n,
                                                                QString produitId) {
    // Slots run from 0 to maxImagesVitrine - 1. The path depends only on product and slot, so a
    // second upload to a slot goes to the same path as the first.
    if (n < 0 || n >= ProduitDefaults::maxImagesVitrine) co_return std::nullopt;
    const QString path = vitrineImagePath(produitId, n);
    platform::StorageCustomMetadata custom;
    custom.emplace(QString::fromLatin1("produit_id"), produitId);
    const QString contentType = QString::fromLatin1("image/jpeg");
    // The exception is carried out of the handler and sorted there: a storage error gives an
    // absent address, anything else is raised again. CatalogueStorage::require stands inside the
    // try, so its failure is sorted the same way.
    std::exception_ptr failure;
    try {
        platform::FileStorage& storage = CatalogueStorage::require(files);
        co_await storage.putFile(path, localFile, contentType, custom);
        co_return co_await storage.downloadUrl(path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!platform::isStorageError(failure)) std::rethrow_exception(failure);
    qCWarning(lcLookups) << "storefront picture not uploaded" << path;
    co_return std::nullopt;
}

docdb::Array Produit::barcodeForms(const QString& raw) {
    const QString code = raw.trimmed();
    const QStringList wanted = BarcodeIntegrity::keys(code);
    if (wanted.isEmpty()) return {};
    // Writers store the accepted (cleaned) code; an older record may hold it as a number.
    docdb::Array forms;
    for (const QString& k : wanted) {
        forms.push_back(docdb::Value(k));
        bool ok = false;
        const qint64 n = k.toLongLong(&ok);
        // The number form is added only when it writes back to the same digits: "3017620422003" is
        // also asked for as a number, while "0123" stays text, since a number would lose its zero.
        // A key too long for 64 bits fails the conversion and stays text too.
        if (ok && !k.startsWith(QLatin1Char('0')) && QString::number(n) == k) forms.push_back(docdb::Value(n));
    }
    // An ISBN-10 ending in "X" is its only key, yet a product holding its 978 code holds it
    // among that code's keys: the index is asked for that code too.
    const QString& accepted = wanted.front();
    if (accepted.endsWith(QLatin1Char('X')) && BarcodeIntegrity::isbn10Valid(accepted))
        if (const auto ean = BarcodeIntegrity::ean13FromIsbn10(accepted)) forms.push_back(docdb::Value(*ean));
    // Covers a record that holds the code just as typed, when cleaning changed it.
    if (!wanted.contains(code)) forms.push_back(docdb::Value(code));
    return forms;
}

QCoro::Task<std::optional<Produit>> Produit::findByBarcodeInBoutique(WriteGuardService& guard, docdb::Database db, QString code,
                                                                     QString boutiqueId, std::optional<QString> excludeProductId) {
    code = code.trimmed();
    if (code.isEmpty()) co_return std::nullopt;
    // The index finds the products holding one of the code's written forms; each candidate is
    // then held to every stored form, as before.
    const docdb::Array forms = barcodeForms(code);
    if (forms.empty()) co_return std::nullopt;
    const docdb::Query shop = getByBoutique(db, boutiqueId);
    // One query serves barcodes stored as a list, the other a single stored value; the second is
    // read only when the first gave no usable product.
    for (const docdb::Query& q : {shop.whereArrayContainsAny(K::codeBarres, forms), shop.whereIn(K::codeBarres, forms)}) {
        const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(guard, q);
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            if (excludeProductId && doc.id() == *excludeProductId) continue;
            const docdb::Value* stored = doc.data().find(K::codeBarres);
            if (!stored || !barcodesContain(parseCodeBarres(*stored), code)) continue;
            if (auto p = readable(doc)) co_return p;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Produit>> Produit::findByNameInBoutique(WriteGuardService& guard, docdb::Database db, QString boutiqueId,
                                                                   QString name) {
    const QString wanted = name.trimmed().toLower();
    if (wanted.isEmpty()) co_return std::nullopt;
    // Case and outer spaces are ignored by comparing here, document by document, so the whole shop
    // is read. " Café " finds "café", and the first readable match in the snapshot's order is
    // returned.
    const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(guard, getByBoutique(db, boutiqueId));
    for (const docdb::DocumentSnapshot& doc : snap.docs()) {
        const auto nom = records::textForm(doc.data().value(K::nom));
        if (!nom || nom->trimmed().toLower() != wanted) continue;
        if (auto p = readable(doc)) co_return p;
    }
    co_return std::nullopt;
}
