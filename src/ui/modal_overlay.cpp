/*
 * Keeps one application-wide stack of open overlays, each a child widget covering its host window.
 * open() appends the overlay, fits it to the window and lays out its content; close() takes it
 * off, hides it, emits the result and schedules deletion, so an overlay serves once. The page
 * functions walk the same stack to give overlays a page, hide them under another or close them.
 */
#include "ui/modal_overlay.h"

#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>

namespace {
// Entries turn null when their overlay is destroyed, so code walking the stack checks each one
// before use.
QList<QPointer<ModalOverlay>>& stack() {
    static QList<QPointer<ModalOverlay>> s;
    return s;
}
}  // namespace

QWidget* ModalOverlay::hostWindow(QWidget* from) {
    if (from) return from->window();
    if (QWidget* w = QApplication::activeWindow()) return w;
    QWidget* best = nullptr;
    // The last match wins, as the loop does not stop at the first visible window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isHidden() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup) best = w;
    return best;
}

ModalOverlay::ModalOverlay(QWidget* host, const QColor& scrim) : QWidget(hostWindow(host)), scrim_(scrim) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    hide();
    // Watching the parent lets eventFilter keep the overlay as large as the window.
    if (parentWidget()) parentWidget()->installEventFilter(this);
}

ModalOverlay::~ModalOverlay() {
    stack().removeAll(QPointer<ModalOverlay>(this));
    // Destroyed while still open, for instance with its window, the overlay reports an empty
    // value. After close() open_ is already false, so listeners are not told twice.
    if (open_ && !closing_) emit closed(QVariant());
}

// Searches from the newest entry down and skips parked overlays. Without a host the window test is
// left out.
ModalOverlay* ModalOverlay::top(QWidget* host) {
    QWidget* window = host ? host->window() : nullptr;
    for (int i = int(stack().size()) - 1; i >= 0; --i) {
        ModalOverlay* o = stack()[i];
        if (o && o->open_ && !o->parked_ && (!window || o->parentWidget() == window)) return o;
    }
    return nullptr;
}

void ModalOverlay::adoptOpen(QWidget* window, QWidget* page) {
    // An overlay is adopted once; later calls leave its page as it is.
    for (const QPointer<ModalOverlay>& o : stack())
        if (o && o->open_ && !o->adopted_ && o->parentWidget() == window) {
            o->page_ = page;
            o->adopted_ = true;
        }
}

void ModalOverlay::showOnlyPage(QWidget* window, QWidget* page) {
    // Goes from oldest to newest, so raising each one in turn keeps their order: with A opened
    // before B, B ends on top.
    for (const QPointer<ModalOverlay>& o : stack()) {
        if (!o || !o->open_ || !o->adopted_ || o->parentWidget() != window) continue;
        o->parked_ = o->page_ != page;
        o->setVisible(!o->parked_);
        if (!o->parked_) {
            o->setGeometry(window->rect());
            o->raise();
        }
    }
}

void ModalOverlay::closeOfPage(QWidget* window, QWidget* page) {
    // Walks a copy, because close() removes entries from the stack itself.
    const QList<QPointer<ModalOverlay>> open = stack();
    for (int i = int(open.size()) - 1; i >= 0; --i) {
        ModalOverlay* o = open[i];
        if (o && o->open_ && o->parentWidget() == window && (!page || (o->adopted_ && o->page_ == page))) o->close();
    }
}

bool ModalOverlay::closeTop(const QVariant& result, QWidget* host) {
    ModalOverlay* o = top(host);
    if (!o) return false;
    o->close(result);
    return true;
}

void ModalOverlay::open() {
    if (open_) return;
    open_ = true;
    stack().append(QPointer<ModalOverlay>(this));
    // The size must be set before layoutContent, which places cards from the overlay's width and
    // height.
    if (parentWidget()) setGeometry(parentWidget()->rect());
    layoutContent();
    show();
    raise();
    setFocus();
}

void ModalOverlay::close(const QVariant& result) {
    if (!open_ || closing_) return;
    // Flags, stack and visibility change before the signal, so a listener that calls close() again
    // returns at once and top() already finds the overlay below. Deletion is deferred because
    // close() may run inside a click handler of the overlay's own button.
    closing_ = true;
    open_ = false;
    stack().removeAll(QPointer<ModalOverlay>(this));
    hide();
    emit closed(result);
    deleteLater();
}

QCoro::Task<QVariant> ModalOverlay::result() {
    // The signal comes only once, so await this before the overlay closes.
    const auto value = co_await qCoro(this, &ModalOverlay::closed);
    co_return value;
}

void ModalOverlay::onClosed(std::function<void(const QVariant&)> callback) {
    connect(this, &ModalOverlay::closed, this, [cb = std::move(callback)](const QVariant& v) { cb(v); });
}

bool ModalOverlay::onScrim(const QPoint&) const { return true; }

// Handles the parent's resizes and the layout requests of cards registered by centreCard. The
// height test lets a card that already fits alone, so placing it does not start an endless round
// of layouts.
bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        layoutContent();
    }
    // A centred card whose pieces grew once polished (fonts, wrapped text) is placed again.
    if (watched != parentWidget() && event->type() == QEvent::LayoutRequest)
        if (auto* card = qobject_cast<QWidget*>(watched); card && card->parentWidget() == this && card->height() < card->minimumSizeHint().height())
            layoutContent();
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), scrim_);
}

void ModalOverlay::centreCard(QWidget* card, int maxWidth) {
    const int w = qMin(maxWidth, width() - 32);
    card->installEventFilter(this);
    card->setFixedWidth(w);
    card->adjustSize();
    // adjustSize can fall short of what the card's pieces need once wrapped text is measured at
    // the width it was just given; short, its fixed pieces run over the text.
    int h = std::max(card->height(), card->minimumSizeHint().height());
    if (QLayout* l = card->layout(); l && l->hasHeightForWidth()) h = std::max(h, l->totalHeightForWidth(w));
    card->resize(w, h);
    // Keeps the top edge at 16 or lower: a 390 high card in a 400 high window would start at 5 and
    // is moved to 16.
    card->move((width() - w) / 2, qMax(16, (height() - card->height()) / 2));
}

void ModalOverlay::paintCard(const QWidget* card) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Paint::shadow(p, card->geometry(), 20, QColor(0, 0, 0, 45), 8, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::surface);
    p.drawRoundedRect(card->geometry(), 20, 20);
}

void ModalOverlay::mousePressEvent(QMouseEvent* e) {
    if (dismissible_ && onScrim(e->position().toPoint())) close();
    e->accept();  // nothing below the overlay receives input
}

void ModalOverlay::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && dismissible_) close();
    // Accepted even when nothing closes, so the key does not travel on to the parent window.
    e->accept();
}

void ModalOverlay::resizeEvent(QResizeEvent*) { layoutContent(); }
