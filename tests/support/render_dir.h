#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace renders {

// Where a test's PNGs go for a look: $DORVIK_RENDER_DIR/<area> when set, else renders/<area>
// beside the test binary in the build tree. Made when missing.
inline QString renderDir(const QString& area) {
    QString root = qEnvironmentVariable("DORVIK_RENDER_DIR");
    if (root.isEmpty()) root = QCoreApplication::applicationDirPath() + QStringLiteral("/renders");
    const QString d = root + QLatin1Char('/') + area;
    QDir().mkpath(d);
    return d;
}

}  // namespace renders
