#pragma once

#include "../checkout_world.h"
#include "foundation/offline_safe.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include "ui_theme_once.h"
#include "support/render_dir.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

// A till with a window: sheets open over host, tasks run in the background while the test
// taps, and every wait is bounded and moves the fake clock.
class CheckoutUiWorld : public CheckoutWorld {
public:
    ToastCenter toasts{world.clock};
    std::unique_ptr<QWidget> host;

    explicit CheckoutUiWorld(QSize size = QSize(1280, 800)) {
        testui::installTheme();
        resize(size);
    }
    ~CheckoutUiWorld() {
        while (ModalOverlay::closeTop()) {}
        host.reset();
        QCoreApplication::processEvents();
    }
    void resize(QSize size) {
        while (ModalOverlay::closeTop()) {}
        host = std::make_unique<QWidget>();
        host->resize(size);
        host->show();
        QApplication::setActiveWindow(host.get());
        QCoreApplication::processEvents();
    }

    template <typename F>
    bool until(F done, int rounds = 200) {
        for (int i = 0; i < rounds; ++i) {
            if (done()) return true;
            settle();
        }
        return done();
    }

    // Runs a task while the test taps; the value lands in the shared slot when it completes.
    template <typename T>
    std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task) {
        auto slot = std::make_shared<std::optional<T>>();
        runInBackground(
            [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<void> {
                T v = co_await t;
                *out = std::move(v);
            }(std::move(task), slot),
            logBackgroundFailure(QStringLiteral("test task")));
        return slot;
    }
    std::shared_ptr<bool> start(QCoro::Task<void> task) {
        auto done = std::make_shared<bool>(false);
        runInBackground(
            [](QCoro::Task<void> t, std::shared_ptr<bool> out) -> QCoro::Task<void> {
                co_await t;
                *out = true;
            }(std::move(task), done),
            logBackgroundFailure(QStringLiteral("test task")));
        return done;
    }

    template <typename T>
    T* top() const {
        return qobject_cast<T*>(ModalOverlay::top(host.get()));
    }
    // A press on the scrim, far from any panel.
    static void tapOutside(ModalOverlay* overlay) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), overlay->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &press);
    }
};
