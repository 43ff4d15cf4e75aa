/*
 * Answers what the signed-in user may do and names the rights that open each collection to
 * reading. can is the one path to the session, and canAny and the paired checks of the header go
 * through it. The reader lists are alternatives, so holding a single entry is enough.
 */
#include "real_estate/immo_permissions.h"

#include "session/session_user_source.h"

// Nothing is cached, so the answer follows the session at each call.
bool ImmoPermissions::can(UserAction action) const { return session_.can(action); }

// Stops at the first right held; an empty list answers false.
bool ImmoPermissions::canAny(const std::vector<UserAction>& actions) const {
    for (UserAction a : actions)
        if (can(a)) return true;
    return false;
}

using A = UserAction;

// Built at the first call and kept for the rest of the program, so the returned reference stays
// valid. canAny does not expand a broad right into its narrower ones, so each right that should
// open the collection has to be listed.
const std::vector<UserAction>& ImmoPermissions::readersOfBiens() {
    static const std::vector<UserAction> r{A::gererBiensImmobiliers,     A::consulterBiensImmobiliers,
                                           A::ajouterModifierBiens,      A::supprimerBiens,
                                           A::gererActeurs,              A::consulterActeurs,
                                           A::ajouterModifierActeurs,    A::supprimerActeurs,
                                           A::gererContrats,             A::consulterContrats,
                                           A::ajouterModifierContrats,   A::resilierContrats,
                                           A::consulterTransactionsImmobilieres, A::ajouterPaiementsImmobiliers,
                                           A::genererDocumentsImmobiliers, A::consulterDocumentsImmobiliers};
    return r;
}

// Narrower than the properties' list: consulting properties, consulting people or deleting people
// does not open the leases on its own.
const std::vector<UserAction>& ImmoPermissions::readersOfContrats() {
    static const std::vector<UserAction> r{A::gererContrats,
                                           A::consulterContrats,
                                           A::ajouterModifierContrats,
                                           A::resilierContrats,
                                           A::consulterTransactionsImmobilieres,
                                           A::ajouterPaiementsImmobiliers,
                                           A::genererDocumentsImmobiliers,
                                           A::consulterDocumentsImmobiliers,
                                           A::supprimerBiens,
                                           A::gererBiensImmobiliers,
                                           A::ajouterModifierBiens,
                                           A::gererActeurs,
                                           A::ajouterModifierActeurs};
    return r;
}

// Leaves out two rights that open the leases: consulterDocumentsImmobiliers and supprimerBiens. A
// user holding only one of those reads leases but not transactions.
const std::vector<UserAction>& ImmoPermissions::readersOfTransactions() {
    static const std::vector<UserAction> r{A::consulterTransactionsImmobilieres,
                                           A::ajouterPaiementsImmobiliers,
                                           A::genererDocumentsImmobiliers,
                                           A::gererContrats,
                                           A::consulterContrats,
                                           A::ajouterModifierContrats,
                                           A::resilierContrats,
                                           A::gererBiensImmobiliers,
                                           A::ajouterModifierBiens,
                                           A::gererActeurs,
                                           A::ajouterModifierActeurs};
    return r;
}

// Only the three broad rights count here; none of their narrower ones is enough.
const std::vector<UserAction>& ImmoPermissions::readersOfAudit() {
    static const std::vector<UserAction> r{A::gererBiensImmobiliers, A::gererActeurs, A::gererContrats};
    return r;
}
