#pragma once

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

// Records what the actor screens open and how often they leave; answers nothing.
struct ImmoActeurTestNav : Navigator {
    QStringList opened;
    std::vector<ScreenOpening> openings;
    void push(const QString& route, const docdb::Map&) override { opened << route; }
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override { ++backs; }
    void pushOpening(ScreenOpening opening) override { opened << opening.name; }
    QCoro::Task<void> present(ScreenOpening opening) override {
        opened << opening.name;
        openings.push_back(std::move(opening));
        co_return;
    }
    int backs = 0;
};

// The actor screens' world: the real-estate fixture's owner with every right, the picker, the
// share service and the toasts; both languages.
class ImmoActeurScreensFixture : public RealEstateFixture {
protected:
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    ImmoUiSources uiSources(ShopSettingsService* settings = nullptr) {
        ImmoUiSources s{sources(), TestWorld::kv(), nullptr, images, picker, toasts, world.http(), printer};
        s.shopSettings = settings;
        return s;
    }
    template <typename W>
    static void showAt(W& w, QSize size) {
        w.resize(size);
        w.show();
        QApplication::setActiveWindow(&w);
        settlePosted();
    }
    static void shoot(QWidget& w, const QString& name, const renders::Expect& expect) {
        settlePosted();
        w.repaint();
        EXPECT_TRUE(w.grab().save(renders::renderDir("real_estate") + "/" + name + ".png"));
        EXPECT_EQ(renders::findingsIn(&w, expect), "") << name.toStdString();
    }

    ProduitImageLoader images{world.http(), QString()};
    FakeFilePicker picker;
    RecordingPrintService printer;
    ToastCenter toasts{world.clock};
    ImmoActeurTestNav nav;
};
