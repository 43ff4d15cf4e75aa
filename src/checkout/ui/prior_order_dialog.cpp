/*
 * Asks which day's session takes a payment on an earlier day's order and hands the choice to a
 * waiting coroutine. The dialog builds a centred card with two answer tiles and a cancel button; a
 * tile closes the overlay with its target as an int, while cancel closes it without a value.
 * askPriorOrderCashTarget opens the overlay, suspends until the result arrives and turns it back
 * into an optional target.
 */
#include "checkout/ui/cash_register_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "foundation/app_translations.h"
#include "ui/modal_overlay.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using PriorOrderCashTarget = CashRegisterFlow::PriorOrderCashTarget;

namespace {
// Which day's session receives a payment on an earlier day's order. Cancel and a tap outside
// close it without an answer.
class PriorOrderDialog : public ModalOverlay {
public:
    explicit PriorOrderDialog(const QString& date) : ModalOverlay(nullptr) {
        card_ = new QWidget(this);
        card_->setObjectName(QStringLiteral("priorCard"));
        Theme::setLook(card_, "dialogCard");
        auto* l = new QVBoxLayout(card_);
        l->setContentsMargins(22, 20, 22, 14);
        l->setSpacing(10);
        auto* t = HeadingKit::label(::tr(QStringLiteral("prior_order_caisse_title")), CheckoutUiTheme::title(17), card_);
        t->setWordWrap(true);
        l->addWidget(t);
        // The message and the "keep" tile share these parameters, so both name the same date.
        const TrParams p{{QStringLiteral("date"), date}};
        auto* m = HeadingKit::label(::trParams(QStringLiteral("prior_order_caisse_message"), p), CheckoutUiTheme::subtitle(14, CheckoutUiTheme::ink), card_);
        m->setWordWrap(true);
        l->addWidget(m);
        l->addWidget(tile(::tr(QStringLiteral("prior_order_caisse_today")), ::tr(QStringLiteral("prior_order_caisse_today_hint")),
                          true, int(PriorOrderCashTarget::Today)));
        l->addWidget(tile(::trParams(QStringLiteral("prior_order_caisse_keep"), p), ::tr(QStringLiteral("prior_order_caisse_keep_hint")),
                          false, int(PriorOrderCashTarget::OrderDate)));
        auto* cancel = new QPushButton(::tr(QStringLiteral("cancel")), card_);
        cancel->setObjectName(QStringLiteral("priorCancel"));
        cancel->setFlat(true);
        Theme::setLook(cancel, "quiet evenPad");
        connect(cancel, &QPushButton::clicked, this, [this] { close(); });
        l->addWidget(cancel, 0, Qt::AlignRight);
    }

protected:
    void layoutContent() override {
        // The width keeps 16 px free on each side up to a cap of 440: an overlay 400 wide gives a
        // card of 368, one 1000 wide gives 440 placed at x = 280. It is fixed before adjustSize()
        // because the height of the wrapped labels depends on it, and the centring below needs
        // that final height.
        const int w = qMin(width() - 32, 440);
        card_->setFixedWidth(w);
        card_->adjustSize();
        card_->move((width() - w) / 2, (height() - card_->height()) / 2);
    }
    bool onScrim(const QPoint& pos) const override { return !card_->geometry().contains(pos); }

private:
    // The title and hint are one button text split by a newline, so the whole tile is a single
    // click target. The answer is captured by value because the connection outlives this call.
    QPushButton* tile(const QString& title, const QString& hint, bool filled, int answer) {
        auto* b = new QPushButton(title + QLatin1Char('\n') + hint, card_);
        b->setObjectName(filled ? QStringLiteral("priorToday") : QStringLiteral("priorKeep"));
        b->setMinimumHeight(64);
        Theme::setLook(b, filled ? "solid rounder leftText tilePad light" : "still brandEdge rounder leftText tilePad light");
        if (filled) Theme::setTone(b, Theme::Tone::brand);
        connect(b, &QPushButton::clicked, this, [this, answer] { close(answer); });
        return b;
    }
    QWidget* card_;
};
}  // namespace

QCoro::Task<std::optional<PriorOrderCashTarget>> WindowCashRegisterPresenter::askPriorOrderCashTarget(QString orderDate) {
    auto* d = new PriorOrderDialog(orderDate);
    d->open();
    const QVariant v = co_await d->result();
    // This test must come before toInt(), which gives 0 for an invalid variant and would turn a
    // cancel into whichever target has the value 0.
    if (!v.isValid()) co_return std::nullopt;
    co_return static_cast<PriorOrderCashTarget>(v.toInt());
}
