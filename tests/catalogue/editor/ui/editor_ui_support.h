#pragma once

// What the product editor's screen tests share: where renders go and a navigator that goes nowhere.

#include "foundation/navigator.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace editor_ui {

inline QString outDir() {
    QString d = qEnvironmentVariable("DORVIK_RENDER_DIR");
    if (d.isEmpty()) d = QCoreApplication::applicationDirPath() + QStringLiteral("/product_editor_renders");
    QDir().mkpath(d);
    return d;
}

struct NullNavigator : Navigator {
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
};

}  // namespace editor_ui
