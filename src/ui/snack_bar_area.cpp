/*
 * Hosts a page and lays a message bar over its bottom. The page fills the layout, while the bar is
 * a child outside it, placed from barRect() when a message is shown and at each resize. A clock
 * timer or a direct call to hideCurrentSnackBar() ends the message and clears text_, which
 * isShowing() reads.
 */
#include "ui/snack_bar_area.h"

#include "ui/theme.h"

#include <QPainter>
#include <QVBoxLayout>

class SnackBarArea::Bar : public QWidget {
public:
    QString text;
    // Clicks pass through to the page underneath.
    explicit Bar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1A, 0x1A, 0x2E, 240));
        p.drawRoundedRect(rect(), 10, 10);
        p.setPen(Theme::onBrand);
        p.setFont(Theme::font(14, 600));
        p.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::TextWordWrap, text);
    }
};

SnackBarArea::SnackBarArea(QWidget* page, platform::Clock& clock, QWidget* parent) : QWidget(parent), clock_(clock) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (page) l->addWidget(page);
    bar_ = new Bar(this);
    bar_->hide();
}

void SnackBarArea::showSnackBar(const QString& text, int durationMs) {
    text_ = text;
    bar_->text = text;
    bar_->setGeometry(barRect());
    bar_->show();
    bar_->raise();
    bar_->update();
    timer_ = clock_.singleShot(durationMs, [this] { hideCurrentSnackBar(); });
}

void SnackBarArea::hideCurrentSnackBar() {
    text_.clear();
    bar_->hide();
    if (timer_) timer_->cancel();
}

QRect SnackBarArea::barRect() const {
    // Leaves 16 px at each side up to a width of 560: an area 400 wide gives a bar of 368 at x 16,
    // one 800 wide gives 560 at x 120.
    const int w = qMin(width() - 32, 560);
    return QRect((width() - w) / 2, height() - 16 - 52, w, 52);
}

void SnackBarArea::paintEvent(QPaintEvent*) {}
void SnackBarArea::resizeEvent(QResizeEvent*) { bar_->setGeometry(barRect()); }
