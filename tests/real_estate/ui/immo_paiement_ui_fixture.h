#pragma once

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

// Records what the screens open and answers them as the test says.
struct ImmoPaiementTestNav : Navigator {
    QStringList opened;
    std::vector<ScreenOpening> openings;
    int backs = 0;
    // The answer to an opening; an empty value answers nothing (dismissed).
    std::function<std::any(const ScreenOpening&)> answerer;
    void push(const QString& route, const docdb::Map&) override { opened << route; }
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override { ++backs; }
    void pushOpening(ScreenOpening opening) override { opened << opening.name; }
    QCoro::Task<void> present(ScreenOpening opening) override {
        opened << opening.name;
        openings.push_back(opening);
        if (answerer) {
            std::any r = answerer(opening);
            if (r.has_value()) opening.answer(std::move(r));
        }
        co_return;
    }
};

// The payment screens' world: the sources the wiring hands them, the toasts, a recording
// printer and navigator, and the renders' helpers.
class ImmoPaiementUiFixture : public ImmoPaiementFixture {
protected:
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        WaitOverlay::setShown(false);
        QCoreApplication::processEvents();
    }
    ImmoUiSources uiSources() { return ImmoUiSources{src(), TestWorld::kv(), nullptr, images, picker, toasts, world.http(), *printer}; }
    static void showAt(QWidget& w, QSize size) {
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
    static QString suffix(QSize size) { return size.width() >= 1000 ? QStringLiteral("_1280") : QStringLiteral("_390"); }

    FakeFilePicker picker;
    ToastCenter toasts{world.clock};
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    ImmoPaiementTestNav nav;
};
