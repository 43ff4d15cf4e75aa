/*
 * Centres a card over its host and sizes it from the form inside, up to a maximum width and a
 * share of the height. layoutContent does all the sizing and runs again on each layout request of
 * the body, so the card follows its content. Past the limit the card stops growing and the content
 * scrolls.
 */
#include "ui/form_dialog.h"

#include "ui/theme.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

FormDialog::FormDialog(QWidget* host, int maxWidth, double maxHeightFactor)
    : ModalOverlay(host), maxWidth_(maxWidth), factor_(maxHeightFactor) {
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("formDialogCard"));
    auto* outer = new QVBoxLayout(card_);
    outer->setContentsMargins(0, 8, 0, 8);
    scroll_ = new QScrollArea(card_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll_, "clear");
    body_ = new QWidget;
    Theme::setLook(body_, "clear");
    layout_ = new QVBoxLayout(body_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    scroll_->setWidget(body_);
    outer->addWidget(scroll_);
    // A line shown or hidden later (an error under a field) changes the height the card needs.
    body_->installEventFilter(this);
}

void FormDialog::layoutContent() {
    // Keeps 16 free on either side of a narrow window: with a maximum of 480, a window 400 wide
    // gets a card of 368.
    const int w = qMin(maxWidth_, width() - 32);
    const int maxH = int(height() * factor_);
    card_->setFixedWidth(w);
    // Wrapped texts need the height they take at the card's width, not at their widest.
    const QLayout* l = body_->layout();
    // The 16 is the outer layout's margin of 8 above and 8 below, so a body 300 high asks for 316.
    const int wanted = (l->hasHeightForWidth() ? l->totalHeightForWidth(w) : body_->sizeHint().height()) + 16;
    card_->setFixedHeight(qMin(wanted, maxH));
    // Needs the height set just before. In a window 600 high a card of 316 sits at 142; the qMax
    // keeps its top at least 8 down.
    card_->move((width() - w) / 2, qMax(8, (height() - card_->height()) / 2));
}

bool FormDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == body_ && event->type() == QEvent::LayoutRequest) layoutContent();
    return ModalOverlay::eventFilter(watched, event);
}

bool FormDialog::onScrim(const QPoint& pos) const { return !card_->geometry().contains(pos); }

void FormDialog::paintEvent(QPaintEvent* e) {
    ModalOverlay::paintEvent(e);
    paintCard(card_);
}
