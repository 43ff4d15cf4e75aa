/*
 * Builds the checkout's shared look: text styles, cards, headers and action rows, plus a
 * confirmation dialog that a coroutine can await. Headers, buttons and the dialog take their fonts
 * from the same few text styles, so a change there reaches them all. The builders return widgets
 * ready for the caller's layout, while the dialog sets its own size and hands its answer back
 * through the overlay's result.
 */
#include "ui/checkout_ui_theme.h"

#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/modal_overlay.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace CheckoutUiTheme {

QColor cardBorder() { return Theme::alpha(Theme::border, 0.7); }

QLinearGradient headerGradient(const QRectF& rect) {
    // The colours run corner to corner of this rectangle, so a widget that changes size needs a
    // new gradient.
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, brand);
    g.setColorAt(1, darkGreen);
    return g;
}

TextStyle title(int size, const QColor& color) {
    TextStyle s{Theme::font(size, 700), color, -0.2};
    // Some callers, such as sheetActions, take only the font, so the spacing has to be set on it
    // as well as in the style.
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    return s;
}

TextStyle titleStyle() { return title(16); }

TextStyle subtitle(int size, const QColor& color) { return {Theme::font(size, 500), color, 0}; }

Card* card(const QColor& borderColor, QWidget* parent) {
    auto* c = new Card(parent);
    c->setFill(Theme::surface);
    c->setRadius(14);
    c->setBorderColor(borderColor);
    c->setShadow(Theme::alpha(ink, 0.04), 4, 16);
    return c;
}

namespace {
class TintedSquare : public QWidget {
public:
    TintedSquare(const QString& icon, int iconSize, int padding, QWidget* parent) : QWidget(parent) {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(padding, padding, padding, padding);
        l->addWidget(Icons::label(icon, brand, iconSize, this));
        // The side is the icon plus padding on both sides: 18 and 8 give 34, the compact sheet
        // header's 18 and 6 give 30.
        setFixedSize(iconSize + 2 * padding, iconSize + 2 * padding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(brand, 0.1));
        p.drawRoundedRect(rect(), 10, 10);
    }
};
}  // namespace

QWidget* sectionHeader(const QString& icon, const QString& text, QWidget* trailing, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(new TintedSquare(icon, 18, 8, row));
    l->addSpacing(10);
    auto* t = HeadingKit::label(text, titleStyle(), row);
    // The title's stretch takes the spare width and pushes a trailing widget to the right edge;
    // trailing may be null.
    l->addWidget(t, 1);
    if (trailing) l->addWidget(trailing);
    return row;
}

QWidget* sheetHeader(const QString& icon, const QString& text, SheetOptions options) {
    const bool c = options.compact;
    // Made without a parent: it belongs to the caller until a layout or parent takes it.
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("sheetHeader"));
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(20, c ? 8 : 16, 12, c ? 2 : 4);
    l->setSpacing(12);
    l->addWidget(new TintedSquare(icon, c ? 18 : 20, c ? 6 : 8, row));
    auto* t = new ElidedLabel(text, row);
    t->setObjectName(QStringLiteral("sheetHeaderTitle"));
    const TextStyle s = title(c ? 16 : 18);
    t->setFont(s.font);
    Theme::setTextColor(t, s.color);
    l->addWidget(t, 1);
    return row;
}

QWidget* sheetActions(const QString& cancelText, std::function<void()> onCancel, std::function<void()> onConfirm,
                      const QString& confirmText, SheetOptions options) {
    const bool c = options.compact;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("sheetActions"));
    auto* l = new QHBoxLayout(row);
    // The desktop has no safe-area inset: the bottom padding alone clears the edge.
    l->setContentsMargins(20, c ? 8 : 12, 20, c ? 10 : 16);
    l->setSpacing(10);
    const QFont label = title(14).font;
    auto* cancel = new QPushButton(cancelText, row);
    cancel->setObjectName(QStringLiteral("sheetActionsCancel"));
    cancel->setFont(label);
    cancel->setCursor(Qt::PointingHandCursor);
    Theme::setLook(cancel, c ? "sheetCancel compact" : "sheetCancel");
    // A missing callback disables the button, and it must be tested before the connection below
    // moves it away.
    cancel->setEnabled(!options.busy && onCancel != nullptr);
    QObject::connect(cancel, &QPushButton::clicked, cancel, [cb = std::move(onCancel)] {
        if (cb) cb();
    });
    // Remembered first: after std::move the state of onConfirm is unspecified, so it could not be
    // tested below.
    const bool confirmable = onConfirm != nullptr;
    auto* confirm = PrimaryButton::make(confirmText, std::move(onConfirm), true, options.busy, row);
    confirm->setObjectName(QStringLiteral("sheetActionsConfirm"));
    confirm->setFont(label);
    Theme::setLook(confirm, c ? "primary sheetConfirm compact" : "primary sheetConfirm");
    // This switches off and does not switch on, since enabling here could undo the state chosen
    // for busy.
    if (!confirmable) confirm->setEnabled(false);
    l->addWidget(cancel, 1);
    // The stretches share the width one to two: 350 pixels free give about 117 and 233.
    l->addWidget(confirm, 2);
    return row;
}

QLabel* sheetSectionTitle(const QString& text, QWidget* parent) {
    auto* l = HeadingKit::label(text, title(15), parent);
    l->setContentsMargins(0, 4, 0, 8);
    return l;
}

namespace {
// The dialog card: white, corners of 14, centred; a tap outside closes it with false.
class ConfirmDialog : public ModalOverlay {
public:
    ConfirmDialog(QWidget* host, const QString& t, const QString& m, const QString& ok, const QString& no)
        : ModalOverlay(host) {
        card_ = new QWidget(this);
        card_->setObjectName(QStringLiteral("confirmCard"));
        Theme::setLook(card_, "dialogCard");
        auto* l = new QVBoxLayout(card_);
        l->setContentsMargins(24, 22, 16, 14);
        l->setSpacing(10);
        auto* tl = HeadingKit::label(t, title(17), card_);
        tl->setWordWrap(true);
        l->addWidget(tl);
        auto* ml = HeadingKit::label(m, subtitle(14, ink), card_);
        ml->setWordWrap(true);
        l->addWidget(ml);
        // Kept as a member because layoutContent turns its direction once the window's width is
        // known.
        actions_ = new QBoxLayout(QBoxLayout::LeftToRight);
        actions_->addStretch(1);
        auto* cancel = new QPushButton(no, card_);
        cancel->setFlat(true);
        Theme::setLook(cancel, "quiet");
        auto* confirm = new QPushButton(ok, card_);
        Theme::setLook(confirm, "primary padded");
        cancel->setObjectName(QStringLiteral("confirmCancel"));
        confirm->setObjectName(QStringLiteral("confirmOk"));
        connect(cancel, &QPushButton::clicked, this, [this] { close(false); });
        connect(confirm, &QPushButton::clicked, this, [this] { close(true); });
        actions_->addWidget(cancel);
        actions_->addWidget(confirm);
        l->addLayout(actions_);
        cancel_ = cancel;
        confirm_ = confirm;
    }

protected:
    void layoutContent() override {
        // Sixteen pixels stay free on either side up to a width of 420: a window of 360 gives 328,
        // one of 1000 gives 420.
        const int w = qMin(width() - 32, 420);
        // Two long labels side by side would be cut on a phone: they stack, the action on top.
        const QMargins m = card_->layout()->contentsMargins();
        const int room = w - m.left() - m.right();
        const int need = cancel_->sizeHint().width() + actions_->spacing() + confirm_->sizeHint().width();
        // At 328 the margins leave 288, so buttons of 150 and 160 with a gap of 10 need 320 and
        // stack. The confirm button was added last, which puts it on top under BottomToTop.
        actions_->setDirection(need > room ? QBoxLayout::BottomToTop : QBoxLayout::LeftToRight);
        // The width is fixed before measuring, because the height of wrapped labels depends on it;
        // centring then needs that height.
        card_->setFixedWidth(w);
        card_->adjustSize();
        card_->move((width() - w) / 2, (height() - card_->height()) / 2);
    }
    bool onScrim(const QPoint& pos) const override { return !card_->geometry().contains(pos); }

private:
    QWidget* card_;
    QBoxLayout* actions_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};
}  // namespace

// The texts are taken by value, so the coroutine's frame holds its own copies.
QCoro::Task<bool> confirmDialog(QWidget* host, QString t, QString message, QString confirmLabel, QString cancelLabel) {
    auto* d = new ConfirmDialog(host, t, message, confirmLabel, cancelLabel);
    d->open();
    const QVariant v = co_await d->result();
    // A dialog that ended without a value counts as a no.
    co_return v.isValid() && v.toBool();
}

}  // namespace CheckoutUiTheme
