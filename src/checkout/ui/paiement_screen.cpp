#include "checkout/ui/paiement_screen.h"

#include "checkout/ui/paiement_page.h"
#include "foundation/navigator.h"
#include "ui/route_table.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <map>
#include <memory>

namespace PaiementScreen {

namespace {

// The arguments of a page being opened, and the result it leaves behind: a route carries
// only a map, so the page finds its own by the request's id.
struct Request {
    CheckoutArgs args;
    std::shared_ptr<std::optional<CheckoutResult>> result = std::make_shared<std::optional<CheckoutResult>>();
};
std::map<QString, Request>& requests() {
    static std::map<QString, Request> r;
    return r;
}
std::function<Navigator*()>& provider() {
    static std::function<Navigator*()> p;
    return p;
}
Navigator* windowNavigator() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* nav = dynamic_cast<Navigator*>(w)) return nav;
    return nullptr;
}
const QString kRequest = QStringLiteral("request");

}  // namespace

void setNavigatorProvider(std::function<Navigator*()> p) { provider() = std::move(p); }

void registerRoute() {
    RouteTable::add(route, [](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const auto it = requests().find(args.value(kRequest).toString());
        if (it == requests().end()) return nullptr;
        std::shared_ptr<std::optional<CheckoutResult>> slot = it->second.result;
        return new PaiementPage(it->second.args, nav, [slot](const CheckoutResult& r) { *slot = r; });
    });
}

QCoro::Task<std::optional<CheckoutResult>> open(CheckoutArgs args) {
    Navigator* nav = provider() ? provider()() : windowNavigator();
    if (!nav) co_return std::nullopt;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Request request;
    request.args = std::move(args);
    std::shared_ptr<std::optional<CheckoutResult>> slot = request.result;
    requests().emplace(id, std::move(request));
    nav->push(route, docdb::Map{{kRequest, id}});
    QPointer<QObject> page = nav->topPage();
    requests().erase(id);
    if (!page) co_return std::nullopt;
    // Awaited through an object of our own: the page's own signals die with it.
    QObject relay;
    QObject::connect(page.data(), &QObject::destroyed, &relay, [&relay] { relay.setObjectName(QStringLiteral("closed")); });
    co_await qCoro(&relay, &QObject::objectNameChanged);
    std::optional<CheckoutResult> out = *slot;
    co_return out;
}

}  // namespace PaiementScreen
