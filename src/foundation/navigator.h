#pragma once

#include "docdb/value.h"

#include <QString>

class QObject;

// How screens reach each other. The root window keeps the page stack and builds each page
// from the route table by name, so an area names where to go and never constructs the screens
// of another.
class Navigator {
public:
    virtual ~Navigator() = default;
    // Opens a page on top of the current one.
    virtual void push(const QString& route, const docdb::Map& args = {}) = 0;
    // Replaces the whole stack with one page (no way back). The page that asks is still
    // finishing its action: the host deletes replaced pages later (deleteLater), never at once.
    virtual void replaceAll(const QString& route, const docdb::Map& args = {}) = 0;
    // Returns to the previous page.
    virtual void back() = 0;
    // The page on top of the stack, destroyed once it leaves the stack, so that a caller can
    // wait for the page it opened to close; none for a navigator that keeps no pages.
    virtual QObject* topPage() const { return nullptr; }
};

// The routes of the application shell, which the areas before it reach by name.
namespace ShellRoutes {
inline const QString dashboard = QStringLiteral("dashboard");
}  // namespace ShellRoutes
