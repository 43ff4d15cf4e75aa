#pragma once

#include "order_management/order_stat_card.h"

#include <QWidget>

class OrderStatsState;
class QHBoxLayout;
class QScrollArea;
class QVariantAnimation;

// One figure card: the title, the value and, for the paid, profit and margin cards, the dollar
// and euro line. A card with a back turns over horizontally in 500 ms when tapped.
class OrderStatCardView : public QWidget {
    Q_OBJECT
public:
    OrderStatCardView(OrderStatCard card, QWidget* parent = nullptr);
    const OrderStatCard& card() const { return card_; }
    // The face shown: the card or its back.
    const OrderStatCard& shown() const { return flipped_ && card_.back ? *card_.back : card_; }
    bool flipped() const { return flipped_; }
    // At once, without the turn.
    void setFlipped(bool flipped);

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    OrderStatCard card_;
    bool flipped_ = false;
    double turn_ = 0;  // 0 to 1 while turning over
    QVariantAnimation* flip_ = nullptr;
};

// The order screen's strip of figure cards between the filters and the list: a sideways row on
// a phone, the cards sharing the width on a desktop; the progress while new figures come, a
// retry after a failure with nothing to show, "no_statistics_available" with no card.
class OrderStatsStrip : public QWidget {
    Q_OBJECT
public:
    OrderStatsStrip(OrderStatsState& state, QWidget* parent = nullptr);
    void setMobile(bool mobile);
    QList<OrderStatCardView*> cards() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    OrderStatsState& state_;
    bool mobile_ = false;
    QScrollArea* scroll_ = nullptr;
    QWidget* row_ = nullptr;
};
