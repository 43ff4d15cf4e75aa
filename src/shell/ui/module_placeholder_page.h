#pragma once

#include "docdb/value.h"

#include <QString>

class Navigator;
struct SessionServices;
class QWidget;

// The screen of a module that is not built yet: it names itself and its shop inside the frame
// the real page will have.
namespace ModulePlaceholder {

struct Look {
    QString titleKey;
    QString icon;
    std::optional<int> tabIndex;
};
// How a route's placeholder presents itself; the pro-forma flag and the preparation wording
// change the order list's title.
// session: whose kind of business names the list; none: nobody is signed in.
Look lookOf(const SessionServices* session, const QString& route, const docdb::Map& args);

QWidget* create(const QString& route, const docdb::Map& args, Navigator& nav);

}  // namespace ModulePlaceholder

// Registers a placeholder page under every module route no area opens: called after the areas'
// routes, it leaves theirs alone.
void registerPlaceholderRoutes();
