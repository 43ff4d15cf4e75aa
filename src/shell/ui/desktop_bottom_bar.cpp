/*
 * Draws the tab strip and the highlight that glides between its tabs. A click goes from a
 * TabButton to tap, which marks the tab at once and then runs changePage_; if that reports a
 * cancelled change, the selection reverts. What is selected lives in selection_ alone: restyle
 * passes it to the buttons, and moveHighlight turns it into a target rectangle that anim_
 * approaches by writing highlight_ for paintEvent.
 */
#include "shell/ui/desktop_bottom_bar.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// One tab: icon over a one-line label cut with an ellipsis.
class TabButton : public QWidget {
public:
    TabButton(const BottomTab& tab, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), tab_(tab), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("bottomTab"));
        setProperty("tabIndex", tab.index);
        setCursor(Qt::PointingHandCursor);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(6, 8, 6, 8);
        l->setSpacing(2);
        icon_ = Icons::label(tab.icon, Theme::slate, 22, this);
        icon_->setAlignment(Qt::AlignCenter);
        text_ = new QLabel(this);
        text_->setObjectName(QStringLiteral("bottomTabLabel"));
        text_->setAlignment(Qt::AlignCenter);
        // The label is cut to the tab's share of the width, never the other way round.
        text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(0);
        full_ = AppTranslations::tr(tab.labelKey);
        l->addWidget(icon_, 0, Qt::AlignHCenter);
        l->addWidget(text_);
        // Comes last because it also cuts the label, which needs text_ and full_ to be set.
        setSelected(false);
    }
    void setSelected(bool on) {
        selected_ = on;
        const Theme::Tone tone = on ? Theme::Tone::brand : Theme::Tone::slate;
        Theme::setTone(icon_, tone);
        Theme::setText(text_, Theme::tokens().type.caption, on ? 800 : 500, tone);
        elide();
    }
    QString fullLabel() const { return full_; }

protected:
    void resizeEvent(QResizeEvent*) override { elide(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A press dragged off the tab and released outside it does nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onTap_();
    }

private:
    // The 12 is the left and right margin of 6 each: a tab 100 wide leaves 88 for the text.
    // Cutting starts from full_ each time, so a tab that grows gets its lost letters back.
    void elide() {
        const int w = std::max(0, width() - 12);
        text_->setText(text_->fontMetrics().elidedText(full_, Qt::ElideRight, w));
    }
    BottomTab tab_;
    std::function<void()> onTap_;
    QLabel* icon_;
    QLabel* text_;
    QString full_;
    bool selected_ = false;
};
}  // namespace

// tabs_ is filled from session_, so session_ has to stay declared before it in the class. The tabs
// are added before restyle, which needs their widgets to mark one.
DesktopBottomBar::DesktopBottomBar(const SessionServices* session, std::optional<int> currentIndex, ChangePage changePage, QWidget* parent)
    : QWidget(parent), session_(session), selection_(currentIndex), changePage_(std::move(changePage)), tabs_(BottomBarTabs::visibleTabs(session_)),
      anim_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("bottomBar"));
    setFixedHeight(BottomBarTabs::height);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 7, 8, 7);
    layout->setSpacing(6);
    addTabs();
    anim_->setDuration(BottomBarTabs::highlightMs);
    anim_->setEasingCurve(QEasingCurve::OutCubic);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        highlight_ = v.toRectF();
        update();
    });
    restyle();
    if (tabs_.empty()) hide();
}

void DesktopBottomBar::addTabs() {
    for (const BottomTab& t : tabs_) {
        // Captured by value: rebuildTabs replaces tabs_, so a reference into it would not last.
        const int index = t.index;
        auto* w = new TabButton(t, [this, index] { tap(index); }, this);
        tabWidgets_ << w;
        layout()->addWidget(w);
        // Equal stretch shares the width. With five tabs, a bar 1280 wide has 1280 - 16 of margins
        // - 24 of gaps = 1240 left, or 248 a tab.
        static_cast<QHBoxLayout*>(layout())->setStretchFactor(w, 1);
    }
}

void DesktopBottomBar::rebuildTabs() {
    qDeleteAll(tabWidgets_);
    tabWidgets_.clear();
    tabs_ = BottomBarTabs::visibleTabs(session_);
    addTabs();
    if (tabs_.empty()) hide();
    layout()->activate();
    anim_->stop();
    // With no old rectangle, restyle places the highlight directly instead of gliding it from a
    // tab that is gone.
    highlight_ = {};
    restyle();
}

bool DesktopBottomBar::shownFor(const QSize& windowSize, double devicePixelRatio) {
    return !isMobile(ScreenMetrics{QSizeF(windowSize), devicePixelRatio});
}

void DesktopBottomBar::fitWindow(const QSize& windowSize) {
    // The tabs count as well as the size: a user without any tab gets no bar, however large the
    // window.
    setVisible(!tabs_.empty() && shownFor(windowSize, devicePixelRatioF()));
}

void DesktopBottomBar::setCurrentIndex(std::optional<int> currentIndex) {
    const int before = selection_.selected();
    selection_.follow(currentIndex);
    // An unchanged selection is left alone, so a highlight still gliding is not restarted.
    if (selection_.selected() != before) restyle();
}

void DesktopBottomBar::tap(int index) {
    selection_.tap(index);
    restyle();
    // The cancel callback may run long after this call, when the bar is already destroyed; the
    // guarded pointer then turns it into a no-op.
    QPointer<DesktopBottomBar> alive(this);
    changePage_(index, [alive] {
        if (!alive) return;
        alive->selection_.revert();
        alive->restyle();
    });
}

// Looks up by the tab's own index, not its position, as the visible tabs may skip some. Null when
// the index has no tab here.
QWidget* DesktopBottomBar::tabWidget(int index) const {
    for (QWidget* w : tabWidgets_)
        if (w->property("tabIndex").toInt() == index) return w;
    return nullptr;
}

QStringList DesktopBottomBar::tabLabels() const {
    QStringList out;
    for (QWidget* w : tabWidgets_) out << static_cast<TabButton*>(w)->fullLabel();
    return out;
}

void DesktopBottomBar::restyle() {
    for (QWidget* w : tabWidgets_)
        static_cast<TabButton*>(w)->setSelected(w->property("tabIndex").toInt() == selection_.selected());
    // A bar not yet on screen has nothing to glide from for the eye, so its highlight jumps.
    moveHighlight(isVisible());
}

QRectF DesktopBottomBar::targetRect() const {
    QWidget* w = tabWidget(selection_.selected());
    if (!w) return {};
    // Half a pixel in on each side centres the 1 px outline on pixels: a tab from x 8, 248 wide,
    // gives an outline from 8.5 to 255.5.
    return QRectF(w->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
}

void DesktopBottomBar::moveHighlight(bool animate) {
    const QRectF to = targetRect();
    anim_->stop();
    // A null rectangle on either side means no tab is marked there; gliding to or from it would
    // stretch the highlight across the bar, so it appears or vanishes at once.
    if (!animate || highlight_.isNull() || to.isNull()) {
        highlight_ = to;
        update();
        return;
    }
    anim_->setStartValue(highlight_);
    anim_->setEndValue(to);
    anim_->start();
}

void DesktopBottomBar::resizeEvent(QResizeEvent*) {
    // A running glide aims at the old geometry, so it is stopped and the highlight follows its tab
    // directly.
    anim_->stop();
    highlight_ = targetRect();
}

void DesktopBottomBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, width(), 1), Theme::border);
    // A soft shade under the edge. A drop-shadow effect rendered the whole bar off screen and
    // blurred it at every repaint of the window, about 6 ms a frame at 1280 x 800.
    QLinearGradient shade(0, 1, 0, 6);
    shade.setColorAt(0, QColor(15, 23, 42, 22));
    shade.setColorAt(1, QColor(15, 23, 42, 0));
    p.fillRect(QRect(0, 1, width(), 5), shade);
    // Child widgets paint after their parent, so the highlight lies behind the icon and label.
    if (!highlight_.isNull()) {
        p.setPen(QPen(Theme::alpha(Theme::brand, 0.35), 1));
        p.setBrush(Theme::alpha(Theme::brand, 0.10));
        p.drawRoundedRect(highlight_, 12, 12);
    }
}
