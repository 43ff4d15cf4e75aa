#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class Boutique;
struct SessionServices;

// What the sign-in and registration pages ask of the local session: one seam, so the pages
// stay the same whichever way the session keeps its mirror.
namespace AuthSession {

// Refreshes the local "user" (and the shop list) from the signed-in user's document. A
// disabled account ends the session: "user" and "connected" are then gone.
QCoro::Task<void> updateUserLocalData(const SessionServices& session);
// Makes the shop the device's favourite.
void setFavorisStore(const SessionServices& session, const Boutique& shop);
// Whether the refresh left a usable session ("user" stored).
bool hasLocalUser(const SessionServices& session);
// Writes "connected" = true.
void markConnected(const SessionServices& session);

}  // namespace AuthSession
