/*
 * Gathers what an invoice needs besides the order, has the page built from it and sends the result
 * to output. loadSources does the reading and fills one InvoiceSources, so the page builder itself
 * has nothing to wait for. The same path serves the receipt of a single payment, told apart by the
 * payment and its index.
 */
#include "documents/pdf_invoice_api.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "pdf/file_handle_api.h"
#include "pdf/pdf_image_bytes.h"
#include "platform/key_value_store.h"
#include "session/api_service.h"
#include "session/boutique_keys.h"
#include "session/entreprise.h"
#include "session/entreprise_keys.h"

namespace PdfInvoiceApi {

QString getLocalLangue(const platform::KeyValueStore& store) {
    // The store is read only when open. Any value other than the exact English locale gives the
    // fallback.
    if (store.isOpen() && store.read(LocalKeys::locale).toString() == AppTranslations::englishLocale)
        return AppTranslations::englishLocale;
    return AppTranslations::fallbackLocale;
}

QString fileName(const Commande& commande, bool receiptMode, std::optional<qsizetype> paymentIndex) {
    // The index is used as given, counted from zero if the caller does so: order 12 with index 0
    // gives "recu_paiement_12_0.pdf".
    if (receiptMode && paymentIndex)
        return QStringLiteral("recu_paiement_") + commande.numeroCommande + QLatin1Char('_') +
               QString::number(*paymentIndex) + QStringLiteral(".pdf");
    return QStringLiteral("facture_") + commande.numeroCommande + QStringLiteral(".pdf");
}

QCoro::Task<InvoiceSources> loadSources(PrintSources sources, Commande commande) {
    InvoiceSources s;
    s.now = sources.clock.now();
    s.wordsLocale = getLocalLangue(sources.store);
    const docdb::Value idValue = commande.boutiqueMap.value(BoutiqueKeys::id);
    // The id in the embedded map comes first, then the typed copy's. If both are empty, no read is
    // made and the embedded shop is used.
    const QString shopId = idValue.isString() ? idValue.toString() : commande.boutique.id;
    std::optional<docdb::DocumentSnapshot> snap;
    if (!shopId.isEmpty()) {
        auto reading = getDocOfflineSafe(sources.guard, Boutique::find(sources.db, shopId));
        snap = co_await reading;
    }
    if (snap && snap->exists()) {
        s.shopDocumentFound = true;
        s.shop = Boutique::fromJson(shopId, snap->data());
        auto logo = PdfImageBytes::loadLogo(sources.http, snap->data().value(BoutiqueKeys::logo));
        s.logo = co_await logo;
        auto signature = PdfImageBytes::prepare(sources.http, snap->data().value(BoutiqueKeys::signature));
        s.signature = co_await signature;
    } else {
        // On this path signature stays unset.
        s.shop = commande.boutique;
        s.logo = PdfImageBytes::fallbackLogo();
    }
    // Must follow the branch above, as it reads the enterprise from whichever shop was chosen.
    const docdb::Value entreprise = s.shop.entreprise.value(EntrepriseKeys::id);
    auto setting = Entreprise::showsDeliveryStatusOnDocuments(sources.db, sources.guard, entreprise.isString() ? entreprise.toString() : QString());
    s.showDeliveryStatus = co_await setting;
    co_return s;
}

QCoro::Task<void> generate(PrintSources printSources, Commande commande, bool download, std::optional<docdb::Map> paiement,
                           std::optional<qsizetype> paymentIndex, ApiFeedback* feedback) {
    std::optional<ScopedWait> wait;
    if (feedback) wait.emplace(*feedback);
    auto loading = loadSources(printSources, commande);
    const InvoiceSources sources = co_await loading;
    pdf::Document document = generateDocument(commande, sources, paiement, paymentIndex);
    // Both are required, as in InvoiceFigures, so that the file name matches the kind of page.
    const bool receipt = paiement.has_value() && paymentIndex.has_value();
    auto output = FileHandleApi::printDocument(fileName(commande, receipt, paymentIndex), std::move(document), download);
    co_await output;
}

}  // namespace PdfInvoiceApi
