#pragma once

#include <QCoro/QCoroTask>

class ActeurImmobilier;
class Boutique;

// The rewrite of a person's tenant copies ("locataire") in the shop's leases and transactions
// from his record, which the snapshot sync of the leases owns; the anonymisation asks it.
class ImmoLocataireCopiesSync {
public:
    virtual ~ImmoLocataireCopiesSync() = default;
    virtual QCoro::Task<void> syncLocataireSnapshots(const ActeurImmobilier& acteur, const Boutique& shop) = 0;
};
