/*
 * Decides whether the signed-in user holds a right, and names the rights that open each HR
 * collection to a reader. One test, may, serves both other checks: require turns its refusal into
 * an exception, and mayAny repeats it over a list until one action passes. Each list is built on
 * its first call and then kept, so the references handed out stay valid while the program runs.
 */
#include "hr/hr_rights.h"

#include "errors/error.h"
#include "session/session_user_source.h"

#include <algorithm>

namespace HrRights {

bool may(const SessionUserSource& session, UserAction action) {
    const auto user = session.user();
    // The user is tested before can is called, so with nobody signed in the answer is false
    // whatever the action.
    return user && user->can(action, session.roles());
}

void require(const SessionUserSource& session, UserAction action) {
    if (may(session, action)) return;
    throw dorvik::Error(QString::fromLatin1(dorvik::Code::PermissionDenied), QString::fromLatin1(refusedKey),
                        QStringLiteral("the session user may not %1").arg(UserActions::name(action)));
}

bool mayAny(const SessionUserSource& session, const std::vector<UserAction>& actions) {
    for (UserAction a : actions)
        if (may(session, a)) return true;
    // An empty list ends here too: it lets nobody through.
    return false;
}

namespace Readers {
using A = UserAction;
// The payroll reads the leave, absences, bonuses and time entries it integrates.
const std::vector<UserAction>& absences() {
    static const std::vector<UserAction> r{A::consulterAbsences, A::gererAbsences, A::validerAbsences, A::gererBulletins};
    return r;
}
const std::vector<UserAction>& conges() {
    static const std::vector<UserAction> r{A::consulterConges, A::gererConges, A::validerConges, A::gererBulletins};
    return r;
}
const std::vector<UserAction>& primes() {
    static const std::vector<UserAction> r{A::consulterPrimes, A::gererPrimes, A::gererBulletins, A::validerBulletins};
    return r;
}
const std::vector<UserAction>& bulletins() {
    static const std::vector<UserAction> r{A::consulterBulletins, A::gererBulletins, A::validerBulletins};
    return r;
}
// The new employee's form writes his first contract.
const std::vector<UserAction>& contrats() {
    static const std::vector<UserAction> r{A::consulterContratsEmployes, A::gererContratsEmployes, A::ajouterModifierEmployes};
    return r;
}
const std::vector<UserAction>& pointages() {
    static const std::vector<UserAction> r{A::consulterPointages, A::gererPointages, A::gererBulletins};
    return r;
}
const std::vector<UserAction>& employes() {
    static const std::vector<UserAction> r = [] {
        std::vector<UserAction> out{A::consulterLesEmployes, A::ajouterModifierEmployes, A::supprimerEmployes, A::gererRH};
        // The other lists are merged in, so a right added to one of these six opens the employees
        // as well, without an edit here. Each action goes in once: gererBulletins stands in five
        // of the six lists but is kept a single time.
        for (const auto* list : {&absences(), &conges(), &primes(), &bulletins(), &contrats(), &pointages()})
            for (UserAction a : *list)
                if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
        return out;
    }();
    return r;
}
// No screen reads the trail.
const std::vector<UserAction>& audit() {
    static const std::vector<UserAction> r{A::gererRH};
    return r;
}
}  // namespace Readers

}  // namespace HrRights
