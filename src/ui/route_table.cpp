#include "ui/route_table.h"

#include <map>

namespace RouteTable {
namespace {
std::map<QString, PageFactory>& table() {
    static std::map<QString, PageFactory> t;
    return t;
}
}  // namespace

void add(const QString& route, PageFactory factory) { table()[route] = std::move(factory); }

bool has(const QString& route) { return table().count(route) > 0; }

QWidget* build(const QString& route, const docdb::Map& args, Navigator& nav) {
    auto it = table().find(route);
    return it == table().end() ? nullptr : it->second(args, nav);
}
}  // namespace RouteTable
