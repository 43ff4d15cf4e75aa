/*
 * Keeps one process-wide map from route name to page factory; build() looks the name up and runs
 * its factory.
 */
#include "ui/route_table.h"

#include "docdb/types.h"

#include <map>

namespace RouteTable {
namespace {
std::map<QString, PageFactory>& table() {
    static std::map<QString, PageFactory> t;
    return t;
}
}  // namespace

void add(const QString& route, PageFactory factory) {
    // emplace() leaves an existing entry alone and reports false, so the first registration stays
    // in place when this throws.
    if (!table().emplace(route, std::move(factory)).second)
        throw docdb::Error(docdb::Code::AlreadyExists, QStringLiteral("The route %1 is registered already").arg(route));
}

void clear() { table().clear(); }

bool has(const QString& route) { return table().count(route) > 0; }

QWidget* build(const QString& route, const docdb::Map& args, Navigator& nav) {
    auto it = table().find(route);
    return it == table().end() ? nullptr : it->second(args, nav);
}
}  // namespace RouteTable
