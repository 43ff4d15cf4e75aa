#pragma once

#include "docdb/value.h"
#include "session/ui/auth_scaffold.h"

#include <QString>

class Navigator;
class QWidget;

// Registers the page of every sign-in family route (see AuthRoutes, AuthArgs).
void registerSessionRoutes(AuthPageSources sources);

// Builds the page of a sign-in family route with its arguments; nullptr for a route that is
// not one of them.
namespace AuthPages {
QWidget* create(const QString& route, const docdb::Map& args, Navigator& navigator, const AuthPageSources& sources);
bool handles(const QString& route);
}  // namespace AuthPages
