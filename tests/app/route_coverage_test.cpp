// Every route the application opens has a page: the drawer's entries, the bottom bar's tabs and
// the routes the screens navigate to by name, read from the sources, are all registered once the
// assembled application's wiring ran.
#include "app/app_routes.h"
#include "app/app_test_context.h"
#include "app_indexes/application_indexes.h"
#include "shell/screens_face.h"
#include "shell/shell_routes.h"
#include "support/session_world.h"
#include "ui/route_table.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace route_coverage {

struct Source {
    QString path;
    QString text;
    int lineOf(qsizetype offset) const { return int(text.left(offset).count(QLatin1Char('\n'))) + 1; }
};

std::vector<Source> sources() {
    std::vector<Source> out;
    QDirIterator it(QStringLiteral(DORVIK_SOURCE_DIR), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) out.push_back({f.fileName(), QString::fromUtf8(f.readAll())});
    }
    return out;
}

// The namespace a declaration at offset stands in: the last one opened before it and not closed
// ("}  // namespace X") between.
QString enclosingNamespace(const QString& text, qsizetype offset) {
    static const QRegularExpression open(QStringLiteral(R"re(\bnamespace (\w+) \{)re"));
    QString found;
    for (auto m = open.globalMatch(text.left(offset)); m.hasNext();) {
        const auto hit = m.next();
        const QString closing = QStringLiteral("}  // namespace ") + hit.captured(1);
        if (text.indexOf(closing, hit.capturedEnd()) < 0 || text.indexOf(closing, hit.capturedEnd()) > offset) found = hit.captured(1);
    }
    return found;
}

// Every route name constant: "Namespace::name" of the *Routes namespaces (and of the structs
// that name their route) to its text.
QHash<QString, QString> routeConstants(const std::vector<Source>& files) {
    static const QRegularExpression literal(
        QStringLiteral(R"re(\b(?:inline )?const QString (\w+) = (?:QStringLiteral\("([^"]+)"\)|(\w+)::(\w+));)re"));
    static const QRegularExpression structRoute(
        QStringLiteral(R"re(\bstruct (\w+) \{[^{}]*?static inline const QString route = QStringLiteral\("([^"]+)"\);)re"));
    QHash<QString, QString> out;
    std::vector<std::pair<QString, QString>> aliases;  // a constant defined as another
    for (const Source& f : files) {
        for (auto m = literal.globalMatch(f.text); m.hasNext();) {
            const auto hit = m.next();
            const QString ns = enclosingNamespace(f.text, hit.capturedStart());
            if (!ns.endsWith(QLatin1String("Routes"))) continue;
            const QString key = ns + QStringLiteral("::") + hit.captured(1);
            if (!hit.captured(2).isEmpty()) out.insert(key, hit.captured(2));
            else aliases.emplace_back(key, hit.captured(3) + QStringLiteral("::") + hit.captured(4));
        }
        for (auto m = structRoute.globalMatch(f.text); m.hasNext();) {
            const auto hit = m.next();
            out.insert(hit.captured(1) + QStringLiteral("::route"), hit.captured(2));
        }
    }
    for (const auto& [key, target] : aliases)
        if (out.contains(target)) out.insert(key, out.value(target));
    return out;
}

struct Opening {
    QString route;
    QString where;  // file:line
};

// The routes the screens open by name: push(...) and replaceAll(...) whose first argument is a
// route constant (through the file's namespace aliases) or a literal.
std::vector<Opening> navigatedRoutes(const std::vector<Source>& files, const QHash<QString, QString>& constants) {
    static const QRegularExpression alias(QStringLiteral(R"re(\bnamespace (\w+) = (\w+);)re"));
    static const QRegularExpression call(
        QStringLiteral(R"re(\b(?:push|replaceAll)\(\s*(?:QStringLiteral\("([^"]+)"\)|(\w+)::(\w+))\s*[,)])re"));
    std::vector<Opening> out;
    for (const Source& f : files) {
        QHash<QString, QString> names;
        for (auto m = alias.globalMatch(f.text); m.hasNext();) {
            const auto hit = m.next();
            names.insert(hit.captured(1), hit.captured(2));
        }
        for (auto m = call.globalMatch(f.text); m.hasNext();) {
            const auto hit = m.next();
            const QString where = QDir(QStringLiteral(DORVIK_SOURCE_DIR)).relativeFilePath(f.path) + QLatin1Char(':') +
                                  QString::number(f.lineOf(hit.capturedStart()));
            if (!hit.captured(1).isEmpty()) {
                out.push_back({hit.captured(1), where});
                continue;
            }
            const QString key = names.value(hit.captured(2), hit.captured(2)) + QStringLiteral("::") + hit.captured(3);
            if (constants.contains(key)) out.push_back({constants.value(key), where});
        }
    }
    return out;
}

TEST(RouteCoverage, EveryRouteTheDrawerTheBarOrAScreenOpensIsRegistered) {
    TestWorld world;
    useSession(world);
    declareApplicationIndexes(*world.local);
    ShellMenus::install({}, {});
    const WiredAppForTests app(world);

    std::vector<Opening> opened;
    for (const DrawerItem& row : ShellMenus::drawer())
        if (!row.route.isEmpty()) opened.push_back({row.route, QStringLiteral("drawer entry ") + QString::number(row.number)});
    for (const QString& route : ModuleRoutes::all()) opened.push_back({route, QStringLiteral("ModuleRoutes::all()")});
    const std::vector<Source> files = sources();
    const QHash<QString, QString> constants = routeConstants(files);
    const std::vector<Opening> navigated = navigatedRoutes(files, constants);
    // The reading itself holds: the bottom bar's tabs and a screen's push are among what it found.
    const auto found = [&](const QString& route, const QString& file) {
        return std::any_of(navigated.begin(), navigated.end(),
                           [&](const Opening& o) { return o.route == route && o.where.startsWith(file); });
    };
    EXPECT_TRUE(found(ModuleRoutes::commandes, QStringLiteral("shell/shell_navigation.cpp"))) << "the bar's invoices tab";
    EXPECT_TRUE(found(ModuleRoutes::produits, QStringLiteral("shell/shell_navigation.cpp"))) << "the bar's articles tab";
    EXPECT_GT(navigated.size(), 40u) << "the screens' navigation calls";
    opened.insert(opened.end(), navigated.begin(), navigated.end());

    for (const Opening& o : opened)
        EXPECT_TRUE(RouteTable::has(o.route)) << o.route.toStdString() << " opened at " << o.where.toStdString() << " has no page";
}

}  // namespace route_coverage
