// The route table: one page per route, a second registration of a route refused.
#include "ui/route_table.h"

#include "docdb/types.h"
#include "support/nowhere_nav.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

namespace {
RouteTable::PageFactory labelled(const QString& text) {
    return [text](const docdb::Map&, Navigator&) -> QWidget* { return new QLabel(text); };
}
}  // namespace

// Two areas opening one route is a wiring fault, never decided by which registers last: the
// second is refused and the first keeps the route. A new wiring starts from no route at all.
TEST(RouteTable, ARouteRegisteredTwiceIsRefusedAndTheFirstKeepsIt) {
    RouteTable::add(QStringLiteral("clients"), labelled(QStringLiteral("first")));
    try {
        RouteTable::add(QStringLiteral("clients"), labelled(QStringLiteral("second")));
        ADD_FAILURE() << "registered twice";
    } catch (const docdb::Error& e) {
        EXPECT_EQ(e.code(), QString(docdb::Code::AlreadyExists));
    }
    NowhereNav nav;
    std::unique_ptr<QWidget> page(RouteTable::build(QStringLiteral("clients"), {}, nav));
    auto* label = qobject_cast<QLabel*>(page.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("first"));

    RouteTable::clear();
    EXPECT_FALSE(RouteTable::has(QStringLiteral("clients")));
    EXPECT_EQ(RouteTable::build(QStringLiteral("clients"), {}, nav), nullptr);
    EXPECT_NO_THROW(RouteTable::add(QStringLiteral("clients"), labelled(QStringLiteral("again"))));
}
