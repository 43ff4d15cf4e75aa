#pragma once

#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>

class Navigator;
class QObject;
class QWidget;

// The page of a screen that answers its caller, registered once by the area that owns it. A
// screen is a tag type: `using Args`, `using Result` and `static inline const QString name` (the
// name its page has on the stack). Its arguments stay typed from the caller to the page.
template <class Screen>
struct ScreenPages {
    using Answer = std::function<void(typename Screen::Result)>;
    using Factory = std::function<QWidget*(const typename Screen::Args& args, Navigator& nav, Answer answer)>;
    static void add(Factory f) { factory() = std::move(f); }
    static Factory& factory() {
        static Factory f;
        return f;
    }
};

// The page of a route whose arguments are a typed struct, registered once by the area that owns
// it. The struct names its route (`static inline const QString route`), which is its page's name
// on the stack; the caller's struct reaches the page as it is, never through a map.
template <class Args>
struct RoutePages {
    using Factory = std::function<QWidget*(const Args& args, Navigator& nav)>;
    static void add(Factory f) { factory() = std::move(f); }
    static Factory& factory() {
        static Factory f;
        return f;
    }
};

// One opening of a screen that answers, or of a typed route's page, as a navigator is asked to show it: a navigator that
// keeps pages builds it, one that records (a test's) reads the arguments and answers itself.
struct ScreenOpening {
    QString name;
    std::type_index screen = typeid(void);
    std::any args;  // the screen's Args
    // The registered page over these arguments, answering into this opening; none when no area
    // registered the screen.
    std::function<QWidget*(Navigator& nav)> build;
    // Takes the screen's Result; anything else is ignored.
    std::function<void(std::any result)> answer;

    template <class Screen>
    const typename Screen::Args* argsOf() const {
        return screen == typeid(Screen) ? std::any_cast<typename Screen::Args>(&args) : nullptr;
    }
    // The arguments of a typed route's page (pushPage), or none for another route.
    template <class Args>
    const Args* routeArgs() const {
        return screen == typeid(Args) ? std::any_cast<Args>(&args) : nullptr;
    }
};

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

    // Opens a screen that answers on top of the current page and completes once it has left
    // the stack: its answer, or none (closed without one, or nothing registered it).
    template <class Screen>
    QCoro::Task<std::optional<typename Screen::Result>> open(typename Screen::Args args) {
        using Result = typename Screen::Result;
        auto slot = std::make_shared<std::optional<Result>>();
        ScreenOpening opening;
        opening.name = Screen::name;
        opening.screen = typeid(Screen);
        opening.args = args;
        if (const auto& factory = ScreenPages<Screen>::factory())
            opening.build = [factory, args, slot](Navigator& nav) {
                return factory(args, nav, [slot](Result r) { *slot = std::move(r); });
            };
        opening.answer = [slot](std::any r) {
            if (auto* v = std::any_cast<Result>(&r)) *slot = std::move(*v);
        };
        co_await present(std::move(opening));
        co_return *slot;
    }

    // Opens the page of a typed route on top of the current one, as push does for a route
    // reached by name.
    template <class Args>
    void pushPage(Args args) {
        ScreenOpening opening;
        opening.name = Args::route;
        opening.screen = typeid(Args);
        opening.args = args;
        if (const auto& factory = RoutePages<Args>::factory())
            opening.build = [factory, args](Navigator& nav) { return factory(args, nav); };
        pushOpening(std::move(opening));
    }

    // Puts the opening's page on top, without waiting for it. By default it is presented in the
    // background, so a navigator that only presents shows it too.
    virtual void pushOpening(ScreenOpening opening);

    // Shows the opening's page on top and completes once it has left the stack. A navigator
    // that keeps no pages completes at once, with no answer.
    virtual QCoro::Task<void> present(ScreenOpening opening);

protected:
    // Completes once page is destroyed (at once for none).
    static QCoro::Task<void> untilDestroyed(QObject* page);
};

// The routes of the application shell, which the areas before it reach by name.
namespace ShellRoutes {
inline const QString dashboard = QStringLiteral("dashboard");
}  // namespace ShellRoutes
