#pragma once

#include "restaurant/restaurant_world.h"

#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "restaurant/floor_screen_sources.h"
#include "support/nowhere_nav.h"
#include "support/ui_theme_once.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include <QSize>

#include <memory>

// The floor plan's and the reservations' screens over the restaurant's world: the theme, the
// locale and the open sheets put back after each test, and a page shown at a size.
class FloorScreenTest : public restaurant_fixture::RestaurantTest {
protected:
    void SetUp() override {
        testui::installTheme();
        world.atEnd([] {
            AppTranslations::setLocale(AppTranslations::fallbackLocale);
            while (ModalOverlay::closeTop()) {}
        });
    }
    FloorScreenSources sources() { return FloorScreenSources{world.db(), world.clock, session, world.guard()}; }
    template <typename Page>
    std::unique_ptr<Page> shown(QSize size) {
        auto p = std::make_unique<Page>(nav, sources(), toasts, shop);
        p->resize(size);
        p->show();
        return p;
    }

    NowhereNav nav;
    ToastCenter toasts{world.clock};
};
