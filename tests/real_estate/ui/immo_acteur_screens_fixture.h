/*
 * Surrounds the actor screens with test doubles, so that a page can navigate, pick files, share
 * and raise toasts while a test watches the result. uiSources bundles these members with the
 * fixture's data sources, and a page built from it works on the same database that the test reads.
 */
#pragma once

#include "immo_ui_test_kit.h"
#include "../real_estate_fixture.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "support/fake_file_picker.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include <QApplication>

// The actor screens' world: the real-estate fixture's owner with every right, the picker, the
// share service and the toasts; both languages.
class ImmoActeurScreensFixture : public RealEstateFixture, protected ImmoUiShots {
protected:
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        // closeTop answers false once no overlay is left, so stacked ones are closed from the top
        // down before the next test.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Without settings the sources carry no writer for the shop's settings, and the invoice
    // settings screen is then not registered.
    ImmoUiSources uiSources(ShopSettingsService* settings = nullptr) {
        ImmoUiSources s{sources(), TestWorld::kv(), nullptr, images, picker, toasts, world.http(), printer};
        s.shopSettings = settings;
        return s;
    }

    ProduitImageLoader images{world.http(), QString()};
    FakeFilePicker picker;
    RecordingPrintService printer;
    ToastCenter toasts{world.clock};
    ImmoTestNav nav;
};
