#pragma once

#include "../currency_archive_fixture.h"
#include "foundation/app_translations.h"
#include "render_check.h"
#include "session/callable_functions.h"
#include "shop_admin/shop_settings_service.h"
#include "ui/modal_overlay.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QCoro/QCoroFuture>

#include <memory>
#include <optional>

// The archive's screens over the engine's world: the theme, a window to open them over, the
// shop's settings service as the currency sheet runs the change, and nothing left open after.
class CurrencyArchiveUiTest : public CurrencyArchiveFixture {
protected:
    struct NoCallable : CallableFunctions {
        QCoro::Task<docdb::Map> call(QString, docdb::Map) override { co_return docdb::Map{}; }
    };

    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    void settle(int rounds = 10) {
        for (int i = 0; i < rounds; ++i) {
            world.clock.advance(100);
            QCoreApplication::processEvents();
        }
    }
    std::unique_ptr<QWidget> window(QSize size) {
        auto w = std::make_unique<QWidget>();
        w->resize(size);
        w->show();
        QApplication::setActiveWindow(w.get());
        settle();
        return w;
    }

    // A job the test holds: it takes the listener, counts its runs and ends when told.
    struct HeldJob {
        CurrencyChangeArchiver::Progress progress;
        std::optional<QPromise<ShopSettingsService::Outcome>> promise;
        int runs = 0;
        std::function<QCoro::Task<ShopSettingsService::Outcome>(CurrencyChangeArchiver::Progress)> job() {
            return [this](CurrencyChangeArchiver::Progress p) -> QCoro::Task<ShopSettingsService::Outcome> {
                progress = std::move(p);
                ++runs;
                promise.emplace();
                promise->start();
                QFuture<ShopSettingsService::Outcome> done = promise->future();
                co_return co_await done;
            };
        }
        void finish(ShopSettingsService::Outcome out) {
            promise->addResult(out);
            promise->finish();
        }
    };

    NoCallable callable;
};
