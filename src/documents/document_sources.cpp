/*
 * Supplies what a document needs about its shop: the stored shop document, the logo and a credit
 * line. shopLogo reads through shopDocument, so the logo comes from the stored shop and not from
 * the copy passed in, with the fallback logo when no document is found.
 */
#include "documents/pdf_bon_livraison_api.h"

#include "foundation/offline_safe.h"
#include "pdf/pdf_image_bytes.h"
#include "session/boutique.h"
#include "session/boutique_keys.h"

namespace DocumentSources {

QCoro::Task<std::optional<docdb::Map>> shopDocument(docdb::Database db, WriteGuardService& guard, docdb::Map shopCopy) {
    const docdb::Value id = shopCopy.value(BoutiqueKeys::id);
    // Without a usable id the read is skipped. A document that does not exist gives the same empty
    // result, so callers cannot tell the two apart.
    if (!id.isString() || id.toString().isEmpty()) co_return std::nullopt;
    auto reading = getDocOfflineSafe(guard, Boutique::find(db, id.toString()));
    const docdb::DocumentSnapshot snap = co_await reading;
    if (!snap.exists()) co_return std::nullopt;
    co_return snap.data();
}

QCoro::Task<QByteArray> shopLogo(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, docdb::Map shopCopy) {
    auto reading = shopDocument(db, guard, std::move(shopCopy));
    const std::optional<docdb::Map> doc = co_await reading;
    if (!doc) co_return PdfImageBytes::fallbackLogo();
    auto loading = PdfImageBytes::loadLogo(http, doc->value(BoutiqueKeys::logo));
    co_return co_await loading;
}

QString poweredBy(const QString& productWebAddress) {
    const QString address = productWebAddress.trimmed();
    return address.isEmpty() ? QString() : QStringLiteral("Powered by ") + address;
}

}  // namespace DocumentSources
