/*
 * Saves one layout setting under two names that must belong together: the stored field, such as
 * "viewTypeProduit", and the matching member of Utilisateur. The user's document is written first;
 * if that throws, the local copy stays unchanged.
 */
#include "session/view_type_choice.h"

#include "foundation/offline_safe.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "session/utilisateur_keys.h"

#include <QDebug>

namespace ViewTypeChoice {

void store(const SessionUserSource& session, platform::KeyValueStore& local, docdb::Database db, WriteGuardService& guard,
           const QString& field, QString Utilisateur::*member, const QString& value) {
    const std::optional<Utilisateur> user = session.user();
    if (!user || user->id.isEmpty()) return;
    try {
        guardedUpdate(guard, db.collection(UtilisateurKeys::collection).doc(user->id), docdb::Map{{field, value}});
        // Read again from the store so that only this member changes, and only while the copy
        // still belongs to the same user.
        if (std::optional<Utilisateur> held = LocalSession::sessionUser(local); held && held->id == user->id) {
            (*held).*member = value;
            LocalSession::setSessionUser(local, *held);
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "layout choice" << field << "not stored:" << e.what();
    }
}

}  // namespace ViewTypeChoice
