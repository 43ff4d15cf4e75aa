/*
 * Gives the lease screen tests a small stored world and the services their widgets need. The
 * constructor fixes the clock and writes two properties and a tenant, SetUp() installs the
 * process-wide theme, language and print service, and TearDown() undoes what could leak into the
 * next test. A test then builds its page from uiSources(), the shop and nav, and reads the outcome
 * from nav, toasts or printer. Those recorders live as long as the fixture, so a page must not
 * outlive it.
 */
#pragma once

#include "immo_ui_test_kit.h"
#include "../real_estate_fixture.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "pdf/pdf_fonts.h"
#include "pdf/pdf_printing.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "support/fake_file_picker.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include <QApplication>

#include <any>
#include <functional>

// The lease screens' world: shop B1 with a let-able villa, a studio without rent and a building,
// tenant Awa Bah, the owner signed in with every right; the print service recorded.
class ImmoContratsUiFixture : public RealEstateFixture, protected ImmoUiShots {
protected:
    ImmoContratsUiFixture() {
        // Dates in the tests are counted from this moment: a lease ending on 20 March 2025 has 15
        // days left.
        world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        (void)pdf::PdfFontTheme::load();
        set("biens_immobiliers/P1", docdb::Map{{"nom", "Villa Sow"}, {"type", "Appartement"}, {"affectation", "Logement"},
                                               {"statut", "Vacant"}, {"boutique", docdb::Map{{"id", "B1"}}},
                                               {"loyer_base", qint64(2500000)}, {"charges_base", qint64(150000)},
                                               {"date_creation", at(2025, 1, 2)}});
        set("biens_immobiliers/P0", docdb::Map{{"nom", "Studio Dixinn"}, {"type", "Bureau"}, {"statut", "Vacant"},
                                               {"boutique", docdb::Map{{"id", "B1"}}}, {"loyer_base", qint64(0)},
                                               {"date_creation", at(2025, 1, 3)}});
        set("acteurs_immobiliers/A1", docdb::Map{{"prenom", "Awa"}, {"nom", "Bah"}, {"type", "Locataire"},
                                                 {"boutique", docdb::Map{{"id", "B1"}}}, {"date_creation", at(2025, 1, 1)}});
    }
    void SetUp() override {
        testui::installTheme();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        // The same recorder is also handed out by uiSources(), so printing is caught whether a
        // screen uses its sources or the global service.
        pdf::setPrintService(printer);
    }
    void TearDown() override {
        // Closes the stacked dialogs one by one until none is left, then lets queued events run
        // while the fixture's members still exist.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        pdf::setPrintService(nullptr);
    }
    // Midnight local time, so day differences come out whole apart from the clock's own hour.
    static QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
    ImmoUiSources uiSources() {
        // The null pointer is the file storage: these screens run without one.
        return ImmoUiSources{sources(), TestWorld::kv(), nullptr, images, picker, toasts, world.http(), *printer};
    }
    QStringList toastTexts() const {
        QStringList out;
        for (const ToastCenter::Toast& t : toasts.visible()) out << t.title + ": " + t.message;
        return out;
    }

    ProduitImageLoader images{world.http(), QString()};
    FakeFilePicker picker;
    ToastCenter toasts{world.clock};
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    ImmoTestNav nav;
};
