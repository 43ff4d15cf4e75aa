#pragma once

// What the detail sheet's render tests share: a world with the application's indexes, the
// theme, a clock that moves while the loop turns, and the shot checked as a person would.
#include "../order_management_fixture.h"
#include "foundation/app_translations.h"
#include "support/render_check.h"
#include "ui/modal_overlay.h"
#include "ui_theme_once.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

class CommandeRenderTest : public ::testing::Test {
protected:
    TestWorld world;
    order_screen_fixture::RecordingNavigator nav;

    static QString T(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

    void SetUp() override {
        testui::installTheme();
        declareApplicationIndexes(*world.local);
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        QCoreApplication::processEvents();
    }
    void settle(int rounds = 30) {
        for (int i = 0; i < rounds; ++i) {
            world.clock.advance(50);
            QCoreApplication::processEvents();
        }
    }
    void look(QWidget& p, const QString& name, const QString& tag, renders::Expect e) {
        e.iconGaps = true;
        EXPECT_TRUE(p.grab().save(renders::renderDir("order_management") + "/" + name + "_" + tag + ".png"));
        EXPECT_EQ(renders::findingsIn(&p, e), "") << name.toStdString() << " " << tag.toStdString();
    }
    template <class W>
    static W* shown(QWidget* in, const char* name) {
        for (W* w : in->findChildren<W*>(QString::fromLatin1(name)))
            if (w->isVisible()) return w;
        return nullptr;
    }
};
