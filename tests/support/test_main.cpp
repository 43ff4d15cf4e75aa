#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Every test binary gets a QApplication (widget tests need one; the others run on its loop)
// and test-mode standard paths so that nothing touches the user's real data folders.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("DorvikTests"));
    QCoreApplication::setApplicationName(QStringLiteral("dorvik-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
