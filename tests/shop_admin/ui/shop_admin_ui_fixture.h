#pragma once

#include "foundation/app_translations.h"
#include "session/utilisateur.h"
#include "support/fake_file_picker.h"
#include "support/session_world.h"
#include "support/test_world.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The shop's administration screens drawn offscreen: the session over the test's world, the
// theme, the open sheets and the locale put back after, and a clock that moves while the loop
// turns.
class ShopAdminUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        useSession(world);
        testui::installTheme();
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    void settle(int rounds = 10) {
        for (int i = 0; i < rounds; ++i) {
            world.clock.advance(100);
            QCoreApplication::processEvents();
        }
    }
    // The enterprise's root user, owner of every shop of E1.
    static Utilisateur rootOwner() {
        docdb::Map m{{"nom", "Awa"}, {"role", "Root"}, {"is_root", true}, {"entreprise", docdb::Map{{"id", "E1"}}}};
        return Utilisateur::fromJson("u1", m);
    }

    TestWorld world;
    ToastCenter toasts{world.clock};
    FakeFilePicker picker;
};
