#pragma once

// What the product editor's screen tests share: where renders go and a navigator that goes nowhere.

#include "foundation/navigator.h"
#include "support/render_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace editor_ui {

struct NullNavigator : Navigator {
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
};

}  // namespace editor_ui
