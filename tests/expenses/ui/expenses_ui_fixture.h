#pragma once

#include "../expenses_fixture.h"
#include "foundation/navigator.h"
#include "ui/modal_overlay.h"
#include "ui_theme_once.h"

#include <QCoreApplication>

// The expenses screens' tests: the shop's till and its signed-in user, the theme, a navigator
// that records the routes pushed, and no dialog left open after a test.
class ExpensesUiTest : public ExpensesTest {
protected:
    struct RecordingNavigator : Navigator {
        QStringList pushed;
        void push(const QString& route, const docdb::Map&) override { pushed << route; }
        void replaceAll(const QString&, const docdb::Map&) override {}
        void back() override {}
    };

    void SetUp() override {
        ExpensesTest::SetUp();
        testui::installTheme();
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
    }
    void settle(int rounds = 10) {
        for (int i = 0; i < rounds; ++i) {
            world.clock.advance(100);
            QCoreApplication::processEvents();
        }
    }

    RecordingNavigator nav;
};
