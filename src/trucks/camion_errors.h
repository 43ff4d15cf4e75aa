#pragma once

#include "foundation/app_translations.h"

#include <QString>

// The keys of the truck ledger's refusals, carried by dorvik::Error as its translation key and
// shown in the forms' error toast.
namespace CamionErrors {
// Without the right the action asks (permission-denied); nothing is written.
inline const QString accessDenied = trKey("access_denied");
// An operation's amount below 1 (invalid-argument); nothing is written.
inline const QString invalidAmount = trKey("invalid_amount");
// A truck without its plate or make (invalid-argument); nothing is written.
inline const QString required = trKey("required");
}  // namespace CamionErrors
