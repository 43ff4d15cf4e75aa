/*
 * Sets up the property list tests: a fixed clock, the services a page is built from, and a helper
 * that seeds property documents of shop B1. Tests seed first, then build a page with uiSources()
 * and the recording navigator. Teardown closes what was left open and restores the language.
 */
#pragma once

#include "immo_ui_test_kit.h"
#include "../real_estate_fixture.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "foundation/navigator.h"
#include "foundation/search_terms.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include <QApplication>

#include <any>
#include <functional>

// The property screens' world: the owner of shop B1 with every right, the loader, the toasts.
class ImmoBiensUiFixture : public RealEstateFixture, protected ImmoUiShots {
protected:
    void SetUp() override {
        testui::installTheme();
        // A fixed time, later than the January 2025 creation dates given by bien().
        world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        // Restored here too, for a test that stops at a failed ASSERT before its own reset.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    ImmoUiSources uiSources() {
        return ImmoUiSources{sources(), TestWorld::kv(), nullptr, images, picker, toasts, world.http(), printer};
    }
    // The day also numbers the reference and the address, so 5 gives BIEN202500005, "Rue KA-05"
    // and 5 January. Keep it from 1 to 9 for references of equal length.
    void bien(const QString& id, const QString& nom, const QString& type, const QString& statut, int day, docdb::Map extra = {}) {
        docdb::Array terms;
        // Search terms come from the application's own function, so seeded names are indexed by
        // its rules.
        for (const QString& t : SearchTerms::setSearchParam(nom)) terms.emplace_back(t);
        docdb::Map m{{"nom", nom},
                     {"reference", "BIEN20250000" + QString::number(day)},
                     {"type", type},
                     {"statut", statut},
                     {"adresse", "Rue KA-0" + QString::number(day)},
                     {"ville", "Conakry"},
                     {"boutique", docdb::Map{{"id", "B1"}}},
                     {"search_terme", terms},
                     {"date_creation", QDateTime(QDate(2025, 1, day), QTime(9, 0))}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        set("biens_immobiliers/" + id, m);
    }

    ProduitImageLoader images{world.http(), QString()};
    ImmoNoPicker picker;
    ToastCenter toasts{world.clock};
    RecordingPrintService printer;
    ImmoTestNav nav;
};
