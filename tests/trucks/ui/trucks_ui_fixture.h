#pragma once

#include "../truck_navigator.h"
#include "../trucks_fixture.h"
#include "foundation/app_translations.h"
#include "ui/modal_overlay.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>

// The truck fixture with the theme, the toasts and a recording navigator, for the screens.
class TrucksUiFixture : public TrucksFixture {
protected:
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    TruckSources sources() { return TruckSources{world.db(), world.clock, session, world.guard()}; }
    // Shows a page at a size, as the window would.
    template <class Page>
    Page* shown(Page* page, QSize size) {
        page->resize(size);
        page->show();
        QApplication::setActiveWindow(page);
        settlePosted();
        return page;
    }
    // The tone a text drawn in this colour takes, to compare a label's with.
    static QVariant toneOf(const QColor& colour) {
        QLabel reference;
        Theme::setTextColor(&reference, colour);
        return reference.property("tone");
    }
    QString lastToast() const { return toasts.visible().isEmpty() ? QString() : toasts.visible().back().message; }

    TruckNavigator nav;
    ToastCenter toasts{world.clock};
};
