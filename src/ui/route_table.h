#pragma once

#include "docdb/value.h"

#include <QString>

#include <functional>

class Navigator;
class QWidget;

// The page of every route name. Each area registers its own routes (register<Area>Routes())
// from the application's wiring; the root window builds pages from here.
namespace RouteTable {
using PageFactory = std::function<QWidget*(const docdb::Map& args, Navigator& nav)>;

// Throws Error("already-exists") for a route registered already: two areas opening one route
// is a wiring fault, never decided by the order they register in.
void add(const QString& route, PageFactory factory);
// Forgets every route: a new wiring (the window's, each test's) starts from none.
void clear();
bool has(const QString& route);
// The route's page, or nullptr when no area registered it.
QWidget* build(const QString& route, const docdb::Map& args, Navigator& nav);
}  // namespace RouteTable
