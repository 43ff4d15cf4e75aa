#pragma once

#include "docdb/database.h"
#include "session/utilisateur.h"

#include <QString>

class SessionUserSource;
class WriteGuardService;
namespace platform {
class KeyValueStore;
}

// A list screen's layout choice ("grid" or "table") kept on the signed-in user: written to his
// record offline-safe and to the session's held copy, so the next opening reads it. A failure
// is logged only: the layout is already on screen.
namespace ViewTypeChoice {

void store(const SessionUserSource& session, platform::KeyValueStore& local, docdb::Database db, WriteGuardService& guard,
           const QString& field, QString Utilisateur::*member, const QString& value);

}  // namespace ViewTypeChoice
