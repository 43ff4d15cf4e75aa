#pragma once

#include "real_estate/immo_locataire_copies_sync.h"
#include "real_estate/immo_order_client_rewriter.h"
#include "real_estate/real_estate_sources.h"

// The anonymisation's order edit through the sale core's one writer: the invoice order read as
// stored, its "client" replaced by the anonymised copy. Nothing is written without a writer.
class ImmoSaleOrderClientRewriter : public ImmoOrderClientRewriter {
public:
    explicit ImmoSaleOrderClientRewriter(ImmoSources sources) : s_(sources) {}
    QCoro::Task<void> anonymiseClient(QString commandeId, Boutique shop) override;

private:
    ImmoSources s_;
};

// The anonymisation's tenant copies through the leases' snapshot sync.
class ImmoSnapshotLocataireCopiesSync : public ImmoLocataireCopiesSync {
public:
    explicit ImmoSnapshotLocataireCopiesSync(ImmoSources sources) : s_(sources) {}
    QCoro::Task<void> syncLocataireSnapshots(const ActeurImmobilier& acteur, const Boutique& shop) override;

private:
    ImmoSources s_;
};
