#pragma once

#include "roles/user_action.h"

#include <vector>

class SessionUserSource;

// What the signed-in user may do in the real-estate screens. Every answer reads the session's
// user afresh, so a change of role shows the next time a control is drawn. A domain's broad
// "manage" right stands in for its narrower ones; payments and documents have none.
class ImmoPermissions {
public:
    explicit ImmoPermissions(const SessionUserSource& session) : session_(session) {}

    bool canConsultBiens() const { return any(UserAction::gererBiensImmobiliers, UserAction::consulterBiensImmobiliers); }
    bool canModifyBiens() const { return any(UserAction::gererBiensImmobiliers, UserAction::ajouterModifierBiens); }
    bool canConsultActeurs() const { return any(UserAction::gererActeurs, UserAction::consulterActeurs); }
    bool canModifyActeurs() const { return any(UserAction::gererActeurs, UserAction::ajouterModifierActeurs); }
    bool canDeleteActeurs() const { return any(UserAction::gererActeurs, UserAction::supprimerActeurs); }
    bool canConsultContrats() const { return any(UserAction::gererContrats, UserAction::consulterContrats); }
    bool canModifyContrats() const { return any(UserAction::gererContrats, UserAction::ajouterModifierContrats); }
    bool canConsultTransactions() const { return can(UserAction::consulterTransactionsImmobilieres); }
    bool canAddPaiements() const { return can(UserAction::ajouterPaiementsImmobiliers); }
    bool canGenerateDocuments() const { return can(UserAction::genererDocumentsImmobiliers); }
    bool canConsultDocuments() const {
        return any(UserAction::genererDocumentsImmobiliers, UserAction::consulterDocumentsImmobiliers);
    }
    // One right alone, for the controls the broad right does not open (the list pages' add,
    // edit, delete and terminate controls).
    bool can(UserAction action) const;

    // Whether the user holds one of the rights (one of the readers below).
    bool canAny(const std::vector<UserAction>& actions) const;

    // Who reads each collection, as the screens that show it check: the shared server's read
    // rule (the module declares it), and what the dashboard asks before it reads.
    // Properties and their people: every screen of the module shows them.
    static const std::vector<UserAction>& readersOfBiens();
    // Leases: their screens, the payments' and documents' screens that open a lease, a
    // property's deletion, which looks for its active lease, and the edits of a property or a
    // tenant, which refresh their copies in the leases.
    static const std::vector<UserAction>& readersOfContrats();
    // Due dates and payments: their screens, a lease's sheet and edits, which show and
    // reschedule its own, and the edits that refresh their copies of a property or a tenant.
    static const std::vector<UserAction>& readersOfTransactions();
    // No screen reads the trail.
    static const std::vector<UserAction>& readersOfAudit();

private:
    bool any(UserAction broad, UserAction narrow) const { return can(broad) || can(narrow); }

    const SessionUserSource& session_;
};
