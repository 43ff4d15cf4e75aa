#pragma once

#include "roles/user_action.h"

#include <QString>

#include <exception>

class SessionUserSource;

// The catalogue's writes check the session user's right themselves, so that no screen can
// forget it. A refusal is a dorvik::Error with code permission-denied and the message key
// "action_not_permitted", raised before anything is written.
namespace CatalogueRights {

inline const QString refusedKey = QStringLiteral("action_not_permitted");

// Without a session user nobody may write (SessionUserSource::can answers the same question
// for a screen that only offers or hides an action).
void require(const SessionUserSource& session, UserAction action);
bool isRefusal(const std::exception_ptr& error);

}  // namespace CatalogueRights
