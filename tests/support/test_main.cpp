#ifdef DORVIK_TEST_WIDGETS
#include "ui/route_table.h"

#include <QApplication>
#elif defined(DORVIK_TEST_GUI)
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif
#include <QStandardPaths>

#include <gtest/gtest.h>

#ifdef DORVIK_TEST_WIDGETS
namespace {
// Each test wires the routes it opens, as a fresh window does: none is left from the test before.
class FreshRoutes : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { RouteTable::clear(); }
};
}  // namespace
#endif

// Every test binary runs on a Qt event loop with test-mode standard paths, so that nothing
// touches the user's real data folders. Only the binaries of UI areas get a QApplication: the
// others run under a QCoreApplication and link no Widgets, which proves their areas need none.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QStandardPaths::setTestModeEnabled(true);
#ifdef DORVIK_TEST_WIDGETS
    QApplication app(argc, argv);
#elif defined(DORVIK_TEST_GUI)
    QGuiApplication app(argc, argv);  // fonts and painting, still without Widgets
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("DorvikTests"));
    QCoreApplication::setApplicationName(QStringLiteral("dorvik-tests"));
    ::testing::InitGoogleTest(&argc, argv);
#ifdef DORVIK_TEST_WIDGETS
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRoutes);
#endif
    return RUN_ALL_TESTS();
}
