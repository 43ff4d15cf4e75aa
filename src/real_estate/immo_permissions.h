#pragma once

#include "roles/user_action.h"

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

private:
    bool any(UserAction broad, UserAction narrow) const { return can(broad) || can(narrow); }

    const SessionUserSource& session_;
};
