/*
 * Sets up the stock screens' tests over a simulated device: a test writes documents with set(),
 * builds its screen on sources(), moves time on with settle() or settleUntil(), then grabs a
 * picture with render(). The sources, the toasts and the settling share the clock of the one
 * TestWorld, so a screen changes while the test turns that clock and the event loop together.
 */
#pragma once

#include "app_indexes/application_indexes.h"
#include "catalogue/produit_image_loader.h"
#include "docdb/local_client.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "session/boutique.h"
#include "session/session_user_source.h"
#include "stock/stock_sources.h"
#include "test_util.h"
#include "test_world.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/render_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

// A device with the application's declared indexes, the theme, and renders written under
// the render folder.
class StockUiFixture : public ::testing::Test {
protected:
    // Declared first because members are built in order and destroyed in reverse: the session,
    // image loader and toasts below take parts of it and must go before it.
    TestWorld world;
    // The signed-in user is the local session's, as a test sets it.
    const LocalSessionUserSource& session = world.session();
    ProduitImageLoader images{world.http(), QString()};
    ToastCenter toasts{world.clock};
    StockSources sources() { return StockSources{world.db(), TestWorld::kv(), world.clock, session, world.guard(), images, world.http()}; }

    StockUiFixture() {
        testui::installTheme();
        declareApplicationIndexes(*world.local);
        AppTranslations::setLocale(QStringLiteral("fr_FR"));
    }
    ~StockUiFixture() override {
        // Runs while the world still exists, since members are destroyed after this body. An
        // overlay left open would otherwise reach into the next test.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(QStringLiteral("fr_FR"));
    }

    static Boutique shop() {
        Boutique b;
        b.id = QStringLiteral("B1");
        b.nom = QStringLiteral("Boutique Kaloum");
        b.entreprise = docdb::Map{{QStringLiteral("id"), QStringLiteral("E1")}};
        return b;
    }
    void set(const QString& path, const docdb::Map& data) { await(world.db().doc(path).set(data)); }
    // The default ten turns move the clock by 500.
    void settle(int turns = 10) {
        for (int i = 0; i < turns; ++i) {
            world.clock.advance(50);
            QCoreApplication::processEvents();
        }
    }
    template <typename F>
    void settleUntil(F cond, std::source_location at = std::source_location::current()) {
        waitOrFail(world.clock, 50, cond, "the screen to settle", at);
    }
    // Toasts left by earlier steps are cleared first.
    bool render(QWidget* w, const QString& name) {
        toasts.clear();
        QCoreApplication::processEvents();
        return w->grab().save(renders::renderDir("stock") + QLatin1Char('/') + name + ".png");
    }
};
