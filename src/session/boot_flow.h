#pragma once

#include <QCoro/QCoroTask>

struct SessionServices;

// The boot decision of the point-of-sale window: is there a usable session?
namespace BootFlow {

// The authentication user (current, else the first state within 4 s); none: not signed in.
// "connected" and "user" both stored: signed in without touching the database. Otherwise the
// session is restored from the user's document. Any failure: not signed in.
QCoro::Task<bool> performBoot(const SessionServices& session);

}  // namespace BootFlow
