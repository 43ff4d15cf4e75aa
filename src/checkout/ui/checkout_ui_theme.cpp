/*
 * Supplies the shared look of the checkout: border colour, header gradient, text styles, cards,
 * section headings and a yes/no dialog. title() is the base of the bold texts, from titleStyle()
 * to the dialog's heading, so a change there reaches them together. confirmDialog() opens a
 * ConfirmDialog, whose buttons close it with true or false, and awaits that value.
 */
#include "checkout/ui/checkout_ui_theme.h"

#include "ui/icons.h"
#include "ui/modal_layer.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace CheckoutUiTheme {

QColor cardBorder() { return Theme::alpha(Theme::border, 0.7); }

// Runs diagonally from the top left to the bottom right corner of rect. The painter must use the
// same coordinates: given a smaller rect, the area beyond it would show the plain end colour.
QLinearGradient headerGradient(const QRectF& rect) {
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, brand);
    g.setColorAt(1, darkGreen);
    return g;
}

TextStyle title(int size, const QColor& color) {
    TextStyle s{Theme::font(size, 700), color, -0.2};
    // Absolute spacing is in pixels, so letters move 0.2 closer at any font size, not in
    // proportion to it.
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    return s;
}

TextStyle titleStyle() { return title(16); }

TextStyle subtitle(int size, const QColor& color) { return {Theme::font(size, 500), color, 0}; }

Card* card(const QColor& borderColor, QWidget* parent) {
    auto* c = new Card(parent);
    c->setFill(Qt::white);
    c->setRadius(14);
    c->setBorderColor(borderColor);
    c->setShadow(Theme::alpha(ink, 0.04), 4, 16);
    return c;
}

namespace {
// The tinted background is painted by the widget itself and the icon is a child label, which Qt
// draws on top of it.
class TintedSquare : public QWidget {
public:
    TintedSquare(const QString& icon, int iconSize, int padding, QWidget* parent) : QWidget(parent) {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(padding, padding, padding, padding);
        l->addWidget(Icons::label(icon, brand, iconSize, this));
        // Padding counts on both sides: the section header's icon of 18 with a padding of 8 gives
        // a square of 34.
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
    auto* t = CouponUi::label(text, titleStyle(), row);
    // The stretch lets the text take the spare width and pushes trailing to the right edge.
    l->addWidget(t, 1);
    // Adding it to the layout makes row its parent, so trailing is deleted together with the row.
    if (trailing) l->addWidget(trailing);
    return row;
}

QLabel* sheetSectionTitle(const QString& text, QWidget* parent) {
    auto* l = CouponUi::label(text, title(15), parent);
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
        // The selector names the card alone; without it the white background and round corners
        // would pass down to the labels and buttons inside.
        card_->setStyleSheet(QStringLiteral("#confirmCard{background:white;border-radius:14px;}"));
        auto* l = new QVBoxLayout(card_);
        l->setContentsMargins(24, 22, 16, 14);
        l->setSpacing(10);
        auto* tl = CouponUi::label(t, title(17), card_);
        tl->setWordWrap(true);
        l->addWidget(tl);
        auto* ml = CouponUi::label(m, subtitle(14, ink), card_);
        ml->setWordWrap(true);
        l->addWidget(ml);
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        auto* cancel = new QPushButton(no, card_);
        cancel->setFlat(true);
        cancel->setStyleSheet(Theme::sheet(QStringLiteral("QPushButton{color:@slate;border:none;padding:8px 14px;font-weight:600;}")));
        auto* confirm = new QPushButton(ok, card_);
        confirm->setStyleSheet(Theme::sheet(
            QStringLiteral("QPushButton{background:@brand;color:white;border:none;border-radius:10px;padding:8px 18px;font-weight:700;}")));
        cancel->setObjectName(QStringLiteral("confirmCancel"));
        confirm->setObjectName(QStringLiteral("confirmOk"));
        connect(cancel, &QPushButton::clicked, this, [this] { close(false); });
        connect(confirm, &QPushButton::clicked, this, [this] { close(true); });
        actions->addWidget(cancel);
        actions->addWidget(confirm);
        l->addLayout(actions);
    }

protected:
    // Leaves 16 free on each side, up to a width of 420: a window 375 wide gives a card of 343 at
    // x 16, one 1000 wide a card of 420 at x 290. The width is fixed before adjustSize(), because
    // the height of the wrapped texts depends on it and the vertical centring needs that height.
    void layoutContent() override {
        const int w = qMin(width() - 32, 420);
        card_->setFixedWidth(w);
        card_->adjustSize();
        card_->move((width() - w) / 2, (height() - card_->height()) / 2);
    }
    // Whatever lies outside the card counts as scrim, so a tap on the card's own padding does not
    // dismiss the dialog.
    bool onScrim(const QPoint& pos) const override { return !card_->geometry().contains(pos); }

private:
    QWidget* card_;
};
}  // namespace

QCoro::Task<bool> confirmDialog(QWidget* host, QString t, QString message, QString confirmLabel, QString cancelLabel) {
    auto* d = new ConfirmDialog(host, t, message, confirmLabel, cancelLabel);
    d->open();
    // A dialog closed without a value gives an invalid QVariant, which is taken as a no.
    const QVariant v = co_await d->result();
    co_return v.isValid() && v.toBool();
}

}  // namespace CheckoutUiTheme
