#include "backend/access_rights.h"

namespace backend::access {

// A movement of a customer's account is money that went through a till: it is recorded by
// those who may edit customers (or by a return's credit note) and never changed or removed
// afterwards, so the ledger and the balance it explains stay together.
void checkMouvementCompteClient(const Rights& rights, const std::optional<docdb::Map>& before,
                                const std::optional<docdb::Map>& after) {
    if (before) {
        if (after && *before == *after) return;  // a replayed write of the same movement
        throw docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("Account movements are never changed"));
    }
    if (!rights.mayAny({UserAction::ajouterModifierClients, UserAction::creerRetourDefectueux}))
        throw docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("Your role does not allow recording account movements"));
}

}  // namespace backend::access
