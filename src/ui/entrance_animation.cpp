/*
 * Fades a body in while it slides up, by lowering the top margin of its layout. Each tick works
 * out progress from the clock's elapsed time, not from a frame count, then arms the next one-shot
 * timer until both durations have passed and finish clears up.
 */
#include "ui/entrance_animation.h"

#include "clock/clock.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>

namespace {
constexpr int kFrameMs = 16;
}

EntranceAnimation* EntranceAnimation::play(platform::Clock& clock, QWidget* body, QBoxLayout* layout, Timing timing) {
    return new EntranceAnimation(clock, body, layout, timing);
}

EntranceAnimation::EntranceAnimation(platform::Clock& clock, QWidget* body, QBoxLayout* layout, Timing timing)
    : QObject(body), clock_(clock), body_(body), layout_(layout), timing_(timing), startMs_(clock.nowMs()) {
    auto* effect = new QGraphicsOpacityEffect(body_);
    effect->setOpacity(0);
    body_->setGraphicsEffect(effect);
    // The first step runs at once, so the body is already transparent and pushed down before any
    // timer fires.
    tick();
}

void EntranceAnimation::tick() {
    const qint64 t = clock_.nowMs() - startMs_;
    const double fade = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(qBound(0.0, double(t) / timing_.fadeMs, 1.0));
    const double slide = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(qBound(0.0, double(t) / timing_.slideMs, 1.0));
    if (t >= timing_.fadeMs && t >= timing_.slideMs) {
        finish();
        return;
    }
    // Skips the fade if the body's effect has been removed or replaced meanwhile.
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(body_->graphicsEffect())) effect->setOpacity(fade);
    QMargins m = layout_->contentsMargins();
    // With rise 0.1, height 600 and slide 0.5 the margin is 30.
    m.setTop(int((1.0 - slide) * timing_.rise * body_->height()));
    layout_->setContentsMargins(m);
    timer_ = clock_.singleShot(kFrameMs, [this] { tick(); });
}

void EntranceAnimation::finish() {
    running_ = false;
    timer_.reset();
    // No effect left behind: it would redraw the whole body through an off-screen picture.
    body_->setGraphicsEffect(nullptr);
    QMargins m = layout_->contentsMargins();
    m.setTop(0);
    layout_->setContentsMargins(m);
}
