/*
 * Covers its host with a card holding a spinner, a wrapping text and a progress bar. The card
 * widget only lays out its children; its shadow and rounded background are painted by the overlay
 * at the card's geometry. Each progress update changes the bar and text, then lays the card out
 * again.
 */
#include "ui/progress_overlay.h"

#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressOverlay::ProgressOverlay(QWidget* host) : ModalOverlay(host, QColor(15, 23, 42, 90)) {
    setDismissible(false);
    setObjectName(QStringLiteral("progressOverlay"));
    card_ = new QWidget(this);
    auto* l = new QVBoxLayout(card_);
    l->setContentsMargins(24, 22, 24, 22);
    l->setSpacing(14);
    l->addWidget(new Spinner(32, 4, Theme::brand, card_), 0, Qt::AlignCenter);
    label_ = new QLabel(card_);
    label_->setObjectName(QStringLiteral("progressText"));
    label_->setFont(Theme::font(15, 600));
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    l->addWidget(label_);
    bar_ = new QProgressBar(card_);
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setTextVisible(false);
    bar_->setFixedHeight(8);
    bar_->setRange(0, 1);
    bar_->setValue(0);
    Theme::setLook(bar_, "meter");
    l->addWidget(bar_);
}

void ProgressOverlay::setProgress(int done, int total, const QString& text) {
    // A range of 0 to 0 would turn the bar into a busy indicator, so the maximum is at least 1.
    // The range goes first because QProgressBar ignores values outside it: done 7 of 5 shows 5,
    // and done 3 of 0 shows 1 of 1.
    bar_->setRange(0, qMax(1, total));
    bar_->setValue(qBound(0, done, qMax(1, total)));
    label_->setText(text);
    // The new text may wrap onto a different number of lines, which changes the card's height.
    layoutContent();
}

int ProgressOverlay::done() const { return bar_->value(); }
int ProgressOverlay::total() const { return bar_->maximum(); }
QString ProgressOverlay::text() const { return label_->text(); }

void ProgressOverlay::layoutContent() {
    // Leaves 24 at each side on narrow hosts: a width of 320 gives a card of 272.
    const int w = qMin(360, width() - 48);
    card_->setFixedWidth(w);
    QLayout* l = card_->layout();
    card_->resize(w, l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height());
    card_->move((width() - w) / 2, (height() - card_->height()) / 2);
}

void ProgressOverlay::paintEvent(QPaintEvent* e) {
    ModalOverlay::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = card_->geometry();
    Paint::shadow(p, r, 20, QColor(0, 0, 0, 50), 6, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::surface);
    p.drawRoundedRect(r, 20, 20);
}
