/*
 * Keeps a list of short messages, each with its own timer, and paints them stacked at the bottom
 * of a window. show() adds a toast, starts its timer and gives the host window a layer; the timer
 * calls dismiss() to take the toast away. Changes to the list end in changed(), on which the layer
 * raises and repaints itself. toastHeight and paintEvent use the same insets and fonts, so they
 * must change together.
 */
#include "ui/toast_layer.h"

#include "foundation/device_helpers.h"
#include "ui/icons.h"
#include "ui/modal_overlay.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int padH = 16, padV = 12, iconSize = 24, gap = 8, radius = 12;
}

int ToastCenter::show(Kind kind, const QString& title, const QString& message) {
    const int id = nextId_++;
    toasts_.append({id, kind, title, message});
    timers_[id] = clock_.singleShot(durationMs, [this, id] { dismiss(id); });
    // Without a host window the toast still gets an id and times out, but no layer is made for it.
    // A new layer is built before changed() goes out, so it already receives this signal.
    if (QWidget* w = ModalOverlay::hostWindow()) {
        ToastLayer* layer = ToastLayer::of(w, *this);
        layer->raise();
        layer->show();
    }
    emit changed();
    return id;
}

// An id that is unknown or already gone changes nothing and sends no signal, so a second dismiss
// of the same toast is silent.
void ToastCenter::dismiss(int id) {
    const auto n = toasts_.removeIf([id](const Toast& t) { return t.id == id; });
    auto it = timers_.find(id);
    if (it != timers_.end()) {
        it->second->cancel();
        // The timer may be the one calling us: release it on the next turn.
        platform::Timer* raw = it->second.release();
        timers_.erase(it);
        QMetaObject::invokeMethod(this, [raw] { delete raw; }, Qt::QueuedConnection);
    }
    if (n) emit changed();
}

void ToastCenter::clear() {
    for (auto& [id, t] : timers_) t->cancel();
    timers_.clear();
    toasts_.clear();
    emit changed();
}

QColor ToastCenter::background(Kind kind) {
    switch (kind) {
    case Kind::Error: return Theme::errorRed;
    case Kind::Success: return Theme::successGreen;
    case Kind::Info: return Theme::darkText;
    }
    return Theme::darkText;
}

// A 390 wide phone window gives 390 - 32 = 358; a window narrower than the two margins gives 0
// instead of a negative width.
int ToastCenter::maxWidth(int windowWidth, bool tablet) {
    return tablet ? windowWidth / 2 : qMax(0, windowWidth - 2 * sideMargin);
}

// Keeps one layer per top-level window. A layer found there keeps the center it was built with; a
// new one is owned by the window as its child.
ToastLayer* ToastLayer::of(QWidget* window, ToastCenter& center) {
    window = window->window();
    if (auto* existing = window->findChild<ToastLayer*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    return new ToastLayer(window, center);
}

ToastLayer::ToastLayer(QWidget* window, ToastCenter& center) : QWidget(window), center_(center) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    window->installEventFilter(this);
    connect(&center_, &ToastCenter::changed, this, [this] {
        raise();
        update();
    });
    show();
}

bool ToastLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded) raise();
    return QWidget::eventFilter(watched, event);
}

// The text gets the width less padding, icon and a 12 gap: 358 - 32 - 24 - 12 = 290. The icon sets
// the least height, 24 + 2 * 12 = 48.
int ToastLayer::toastHeight(const ToastCenter::Toast& t, int width) const {
    const int textW = width - 2 * padH - iconSize - 12;
    int h = 0;
    if (!t.title.isEmpty()) h += QFontMetrics(Theme::font(15, 800)).boundingRect(0, 0, textW, 1000, Qt::TextWordWrap, t.title).height();
    if (!t.message.isEmpty()) {
        if (h) h += 2;
        h += QFontMetrics(Theme::font(14, 500)).boundingRect(0, 0, textW, 1000, Qt::TextWordWrap, t.message).height();
    }
    return qMax(iconSize, h) + 2 * padV;
}

// With two 48 high toasts in an 800 high window, the newest spans 728 to 776 and the older one 672
// to 720. An index outside the list gives a null rectangle.
QRect ToastLayer::toastRect(int index) const {
    const auto toasts = center_.visible();
    const bool tablet = isTabletScreen(QSizeF(width(), height()), devicePixelRatioF());
    const int w = ToastCenter::maxWidth(width(), tablet);
    int bottom = height() - ToastCenter::bottomMargin;
    // Newest at the bottom, older ones stacked above it.
    for (int i = int(toasts.size()) - 1; i >= 0; --i) {
        const int h = toastHeight(toasts[i], w);
        const QRect r((width() - w) / 2, bottom - h, w, h);
        if (i == index) return r;
        bottom -= h + gap;
    }
    return QRect();
}

void ToastLayer::paintEvent(QPaintEvent*) {
    const auto toasts = center_.visible();
    if (toasts.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < toasts.size(); ++i) {
        const auto& t = toasts[i];
        const QRect r = toastRect(i);
        Paint::shadow(p, r, radius, QColor(0, 0, 0, 40), 4, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(ToastCenter::background(t.kind));
        p.drawRoundedRect(r, radius, radius);
        QFont icon(Theme::iconFamily());
        icon.setPixelSize(iconSize);
        p.setFont(icon);
        // Set again for each toast, because the message text below leaves a slightly translucent
        // pen behind.
        p.setPen(Theme::onBrand);
        const QString glyph = Icons::glyph(t.kind == ToastCenter::Kind::Error ? QStringLiteral("error")
                                           : t.kind == ToastCenter::Kind::Success ? QStringLiteral("check_circle")
                                                                                  : QStringLiteral("info"));
        p.drawText(QRect(r.left() + padH, r.top() + padV, iconSize, iconSize), Qt::AlignCenter, glyph);
        const int textX = r.left() + padH + iconSize + 12;
        const int textW = r.right() - padH - textX;
        int y = r.top() + padV;
        if (!t.title.isEmpty()) {
            p.setFont(Theme::font(15, 800));
            const QRect tr = p.boundingRect(QRect(textX, y, textW, 1000), Qt::TextWordWrap, t.title);
            p.drawText(tr, Qt::TextWordWrap, t.title);
            // QRect::bottom() is one less than top plus height, so adding 3 leaves the 2 pixel gap
            // that toastHeight counts.
            y = tr.bottom() + 3;
        }
        if (!t.message.isEmpty()) {
            p.setFont(Theme::font(14, 500));
            p.setPen(QColor(255, 255, 255, 235));
            p.drawText(QRect(textX, y, textW, 1000), Qt::TextWordWrap, t.message);
        }
    }
}
