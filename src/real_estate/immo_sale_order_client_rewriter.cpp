/*
 * Carries a person's anonymisation into the copies held by an invoice order and by the leases.
 * Each class is a thin coroutine over another service, and since neither catches anything, a
 * failure reaches the awaiting caller.
 */
#include "real_estate/immo_sale_order_client_rewriter.h"

#include "orders/commande_keys.h"
#include "real_estate/acteur_immobilier.h"
#include "real_estate/immobilier_gdpr_service.h"
#include "real_estate/immobilier_snapshot_sync_service.h"
#include "sale/sale_write.h"
#include "session/boutique.h"

QCoro::Task<void> ImmoSaleOrderClientRewriter::anonymiseClient(QString commandeId, Boutique shop) {
    (void)shop;
    // Without a writer or an id the call ends quietly, before any read; an order that does not
    // exist ends it the same way below.
    if (!s_.saleWrite || commandeId.isEmpty()) co_return;
    auto reading = s_.db.collection(CommandeKeys::collection).doc(commandeId).get();
    const docdb::DocumentSnapshot order = co_await reading;
    if (!order.exists()) co_return;
    const docdb::Value client = order.data().value(CommandeKeys::client);
    // A client that is missing or not a map counts as an empty map, so the order still receives an
    // anonymised client.
    const docdb::Map anonymised = ImmobilierGdprService::anonymisedClient(client.isMap() ? client.toMap() : docdb::Map());
    auto writing = s_.saleWrite->replaceOrderClient(commandeId, anonymised);
    co_await writing;
}

QCoro::Task<void> ImmoSnapshotLocataireCopiesSync::syncLocataireSnapshots(const ActeurImmobilier& acteur, const Boutique& shop) {
    // Copied before the first wait: the caller's references need not outlive it.
    ActeurImmobilier person = acteur;
    Boutique boutique = shop;
    const ImmobilierSnapshotSyncService sync(s_);
    auto syncing = sync.syncLocataireSnapshots(std::move(person), std::move(boutique));
    co_await syncing;
}
