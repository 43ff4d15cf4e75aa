/*
 * Builds and tidies the surroundings of the payment screens' tests. SetUp installs the theme,
 * uiSources() joins the inherited sources with the picker, toasts and printer held here, and
 * TearDown closes whatever a test left open.
 */
#pragma once

#include "immo_ui_test_kit.h"
#include "../immo_paiement_fixture.h"

#include "foundation/navigator.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "support/fake_file_picker.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui/wait_overlay.h"

#include <QApplication>
#include <QWidget>

#include <any>
#include <functional>

// The payment screens' world: the sources the wiring hands them, the toasts, a recording
// printer and navigator, and the renders' helpers.
class ImmoPaiementUiFixture : public ImmoPaiementFixture, protected ImmoUiShots {
protected:
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        // Modals can be stacked, so closing repeats until none is left; otherwise one would stay
        // on top in the next test.
        while (ModalOverlay::closeTop()) {}
        WaitOverlay::setShown(false);
        QCoreApplication::processEvents();
    }
    ImmoUiSources uiSources() { return ImmoUiSources{src(), TestWorld::kv(), nullptr, images, picker, toasts, world.http(), *printer}; }
    // Widths from 1000 pixels up name the desktop picture and smaller ones the phone's, so the two
    // renders never share a file name.
    static QString suffix(QSize size) { return size.width() >= 1000 ? QStringLiteral("_1280") : QStringLiteral("_390"); }

    FakeFilePicker picker;
    ToastCenter toasts{world.clock};
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    ImmoTestNav nav;
};
