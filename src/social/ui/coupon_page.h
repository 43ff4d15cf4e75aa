#pragma once

#include "session/boutique.h"
#include "social/ui/coupon_ui_context.h"

#include <QWidget>

class CouponPageState;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

// The shop's coupons: their figures, the search and filters, the live list drawn as tickets,
// the form to create or edit one and the influencer's share kit.
class CouponPage : public QWidget {
    Q_OBJECT
public:
    CouponPage(CouponUiContext ctx, Boutique shop, QWidget* parent = nullptr);
    CouponPageState* state() const { return state_; }
    QListView* list() const { return list_; }
    // The form for a new coupon, or for the promotion of a row.
    void openForm(int row = -1);
    void copyShareKit(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void buildChips();

    CouponUiContext ctx_;
    CouponPageState* state_ = nullptr;
    QVBoxLayout* stats_ = nullptr;
    QVBoxLayout* chips_ = nullptr;
    QStackedLayout* bodies_ = nullptr;
    QListView* list_ = nullptr;
    QPushButton* fab_ = nullptr;
    QPoint pressedAt_;  // in the list's viewport: a tap on a card's share glyph copies the kit
};
