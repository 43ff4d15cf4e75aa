/*
 * Turns a left press and release on a widget into one call of an action, and builds the small
 * labels and buttons of cards and menus. An event filter watches the widget and hands its events
 * to trackTap, which keeps the press in a flag the filter owns; a tap then goes through
 * guardedTap. The ink well puts the same filter on itself, so the filter sees an event first and
 * the well's own handlers then fade the ink.
 */
#include "ui/tap_widgets.h"

#include "ui/theme.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Press inside, release inside: a tap. Returns the tap state after the event.
bool trackTap(QWidget* w, QEvent* event, bool& pressed) {
    // The second press of a double click arrives as MouseButtonDblClick, which leaves the flag
    // false, so its release is no tap and a double click runs the action once.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        pressed = e->button() == Qt::LeftButton;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        // Positions are the widget's own: on one 100 wide, a release at x 99.6 rounds to 100 and
        // falls outside 0 to 99.
        const bool tap = pressed && e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint());
        pressed = false;
        return tap;
    }
    return false;
}

}  // namespace

bool guardedTap(const std::function<void()>& action) {
    // Calling an empty std::function would throw, so an empty action is skipped.
    if (action) action();
    return true;
}

DebouncedTap* DebouncedTap::wrap(QWidget* child, std::function<void()> action) {
    return new DebouncedTap(child, std::move(action));
}

DebouncedTap::DebouncedTap(QWidget* child, std::function<void()> action)
    : QObject(child), action_(std::move(action)) {
    child->installEventFilter(this);
}

bool DebouncedTap::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && trackTap(w, event, pressed_)) guardedTap(action_);
    return QObject::eventFilter(watched, event);
}

DebouncedInkWell::DebouncedInkWell(QWidget* child, std::function<void()> action, double radius, QWidget* parent)
    : QWidget(parent), radius_(radius), fade_(new QVariantAnimation(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    setAttribute(Qt::WA_Hover);
    fade_->setDuration(200);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        ink_ = v.toDouble();
        update();
    });
    // The child's presses reach this surface unless the child keeps them (a button does).
    DebouncedTap::wrap(this, std::move(action));
}

void DebouncedInkWell::fadeTo(double target) {
    // Starts from the ink as it stands: a release at 0.4 fades from 0.4 to 0 without a jump, still
    // over 200 ms.
    fade_->stop();
    fade_->setStartValue(ink_);
    fade_->setEndValue(target);
    fade_->start();
}

void DebouncedInkWell::paintEvent(QPaintEvent*) {
    if (ink_ <= 0.0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    QColor ink(0, 0, 0);
    // Full ink is black at 12 %, half-faded ink at 6 %.
    ink.setAlphaF(0.12 * ink_);
    p.fillPath(path, ink);
}

void DebouncedInkWell::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) fadeTo(1.0);
    event->accept();
}

void DebouncedInkWell::mouseReleaseEvent(QMouseEvent* event) {
    fadeTo(0.0);
    event->accept();
}

QLabel* cardHeaderText(const QString& text, const CardHeaderStyle& style, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QFont f = label->font();
    f.setPixelSize(style.fontSize);
    f.setWeight(style.fontWeight);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, style.color);
    label->setPalette(pal);
    label->setWordWrap(style.maxLines > 1);
    // Two lines of 30 spacing give a cap of 62; a maxLines of 0 sets no cap and no wrapping.
    if (style.maxLines > 0) label->setMaximumHeight(QFontMetrics(f).lineSpacing() * style.maxLines + 2);
    if (style.textAlign) label->setAlignment(*style.textAlign);
    return label;
}

// The two texts go in with one arg call, so a "%3" typed in the label is not taken for a
// placeholder.
QLabel* cardHeaderTextField(const QString& label, const QString& value, int fontSize, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::RichText);
    // Values come from records (names, addresses): escaped so that "<" shows as typed.
    l->setText(QStringLiteral("<span style=\"font-size:%1px;color:#000\"><b>%2</b>%3</span>")
                   .arg(fontSize)
                   .arg(label.toHtmlEscaped(), value.toHtmlEscaped()));
    return l;
}

QToolButton* createMenuIcon(const QIcon& icon, std::function<void()> action, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(icon);
    b->setIconSize(QSize(30, 30));
    b->setAutoRaise(true);
    Theme::setLook(b, "menuIcon");
    // The button is the connection's context, so the action is dropped with it.
    QObject::connect(b, &QToolButton::clicked, b, [action = std::move(action)] {
        guardedTap(action);
    });
    return b;
}
