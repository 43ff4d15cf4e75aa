/*
 * Gives widget tests a navigator that records openings instead of showing screens, along with the
 * services the pages are built from. A test may set an answer, open a page with uiSources(), act
 * on it, then read what was opened, how often the page went back and the last toast.
 */
#pragma once

#include "immo_ui_test_kit.h"
#include "../real_estate_fixture.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/file_picker.h"
#include "foundation/navigator.h"
#include "platform/key_value_store.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui/wait_overlay.h"

#include <QApplication>

#include <any>

// Records what the screens open and how often they leave; answers each screen opened with
// the answer set beforehand, if any.
struct ImmoBienUiNav : Navigator {
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override { ++backs; }
    // Recorded before it is answered, so whatever the answer sets off already finds the opening in
    // the list.
    QCoro::Task<void> present(ScreenOpening opening) override {
        opened.push_back(opening);
        if (answer.has_value()) opening.answer(answer);
        co_return;
    }
    std::vector<ScreenOpening> opened;
    // Left empty, an opened screen is recorded but never answers.
    std::any answer;
    int backs = 0;
};

// The property screens' world: the real-estate fixture's owner, a picture loader, the toasts.
class ImmoBienUiFixture : public RealEstateFixture, protected ImmoUiShots {
protected:
    void SetUp() override { testui::installTheme(); }
    // Overlays outlive a page, so all are closed before the next test.
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        WaitOverlay::setShown(false);
        QCoreApplication::processEvents();
    }
    ImmoUiSources uiSources() {
        return ImmoUiSources{sources(), TestWorld::kv(), nullptr, images, picker, toasts, world.http(), printer, nullptr, {}};
    }
    // Empty when no toast is visible, so a comparison fails instead of reading past the end.
    QString lastToast() const { return toasts.visible().isEmpty() ? QString() : toasts.visible().back().message; }

    ProduitImageLoader images{world.http(), QString()};
    ImmoNoPicker picker;
    ToastCenter toasts{world.clock};
    RecordingPrintService printer;
    ImmoBienUiNav nav;
};
