#pragma once

#include "../expenses_fixture.h"
#include "catalogue/produit_image_loader.h"
#include "expenses/ui/depense_page.h"
#include "foundation/navigator.h"
#include "support/fake_file_picker.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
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

    // The expenses screen at a size, shown and active, its first loads in.
    std::unique_ptr<DepensePage> page(QSize size, DepensePageArgs args = {}) {
        if (args.boutique.id.isEmpty()) args.boutique = shop;
        auto p = std::make_unique<DepensePage>(DepensePageSources{till(), archive}, args, nav, receiptImages, toasts, filePicker);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        settle();
        return p;
    }

    RecordingNavigator nav;
    // Receipts fetched for the screen are kept in memory only.
    ProduitImageLoader receiptImages{world.http(), QString()};
    FakeFilePicker filePicker;
    ToastCenter toasts{world.clock};
    CurrencyArchiveSupport::RowsLoader archive;
};
