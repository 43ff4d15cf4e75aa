/*
 * Puts a header and its rows in one card inside a scroll area that moves only sideways, and
 * returns that area for the caller to place.
 */
#include "ui/wide_table_card.h"

#include "ui/clear_scroll.h"
#include "ui/surfaces.h"

#include <QScrollArea>
#include <QVBoxLayout>

QScrollArea* WideTableCard::wrap(QWidget* header, QWidget* rows, int minWidth, const QString& objectName) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    // The card follows the viewport's width down to minWidth; narrower than that it stops
    // shrinking and scrolls.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    auto* card = new Card;
    card->setMinimumWidth(minWidth);
    auto* cl = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    cl->setContentsMargins(sm.left() + 1, sm.top() + 1, sm.right() + 1, sm.bottom() + 1);
    cl->setSpacing(0);
    header->setParent(card);
    cl->addWidget(header);
    rows->setParent(card);
    // The stretch gives the rows the height left under the header.
    cl->addWidget(rows, 1);
    scroll->setWidget(card);
    return scroll;
}
