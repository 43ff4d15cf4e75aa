#pragma once

#include "docdb/value.h"

#include <QString>

class Navigator;
class QWidget;

// Registers the page of every sign-in family route (see AuthRoutes, AuthArgs).
void registerSessionRoutes();

// Builds the page of a sign-in family route with its arguments; nullptr for a route that is
// not one of them.
namespace AuthPages {
QWidget* create(const QString& route, const docdb::Map& args, Navigator& navigator);
bool handles(const QString& route);
}  // namespace AuthPages
