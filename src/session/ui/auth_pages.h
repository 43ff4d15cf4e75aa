#pragma once

#include "docdb/value.h"

#include <QString>

class AuthNavigator;
class QWidget;

// Builds the page of a sign-in family route with its arguments (see AuthRoutes, AuthArgs);
// nullptr for a route that is not one of them (the dashboard is the host's).
namespace AuthPages {
QWidget* create(const QString& route, const docdb::Map& args, AuthNavigator& navigator);
bool handles(const QString& route);
}  // namespace AuthPages
