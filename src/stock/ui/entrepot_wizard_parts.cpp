/*
 * Builds the cards that the wizard steps are made of, and opens the keypad for typing a quantity.
 * A quantity row holds no number of its own: its buttons, taps and edits go to the callbacks in
 * QuantityRow, and the caller writes results back through the returned box. The keypad runs as a
 * background coroutine, so askQuantity returns before a value exists and delivers it later through
 * onValue.
 */
#include "stock/ui/entrepot_wizard_parts.h"

#include "foundation/offline_safe.h"
#include "ui/key_pad_sheet.h"

#include "stock/ui/entrepot_ui_kit.h"
#include "stock/ui/one_line_label.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QEvent>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace EntrepotWizardParts {

namespace {
QToolButton* roundButton(const QString& icon, const QString& name, std::function<void()> onTap) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(Icons::icon(icon, Theme::brand, 20));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(36, 36);
    b->setCursor(Qt::PointingHandCursor);
    Theme::setLook(b, "roundIcon");
    QObject::connect(b, &QToolButton::clicked, b, [cb = std::move(onTap)] {
        if (cb) cb();
    });
    return b;
}

// Taps on a read-only box open the keypad.
class TapFilter : public QObject {
public:
    // The parent owns the filter, so a filter parented to the box it watches goes away with that
    // box.
    TapFilter(std::function<void()> onTap, QObject* parent) : QObject(parent), onTap_(std::move(onTap)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease && onTap_) {
            onTap_();
            // Returning true consumes the release, so the box does not handle it as well; other
            // events pass through.
            return true;
        }
        return false;
    }

private:
    std::function<void()> onTap_;
};
}  // namespace

QWidget* card(QWidget* child) {
    Card* c = CheckoutUiTheme::card(CheckoutUiTheme::cardBorder());
    auto* l = new QVBoxLayout(c);
    // The card's layout includes the room its shadow takes, so the padding of 14 and 12 is added
    // on top of those margins to keep content off the shadow.
    const QMargins m = Card::shadowMargins();
    l->setContentsMargins(m.left() + 14, m.top() + 12, m.right() + 14, m.bottom() + 12);
    // Adding the child to the layout makes the card its parent, so callers keep no ownership.
    l->addWidget(child);
    return c;
}

QWidget* warehouseBanner(const QString& name) {
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    l->addWidget(EntrepotUi::iconSquare(QStringLiteral("warehouse"), Theme::brand, 40, w));
    auto* label = new OneLineLabel(name, w);
    label->setFont(Theme::font(16, 700));
    Theme::setTone(label, Theme::Tone::ink);
    l->addWidget(label, 1);
    return card(w);
}

QWidget* countHeader(int count, const QString& title) {
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    auto* badge = EntrepotUi::badge(QString::number(count), Theme::brand, w);
    badge->setObjectName(QStringLiteral("selectionCount"));
    l->addWidget(badge);
    l->addWidget(HeadingKit::label(title, CheckoutUiTheme::title(16), w), 1);
    return w;
}

QWidget* quantityRow(const QuantityRow& row, const QString& text, QLineEdit** boxOut) {
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = HeadingKit::label(row.name, {Theme::font(15, 700), Theme::darkText, 0}, w);
    name->setWordWrap(true);
    name->setTextFormat(Qt::PlainText);
    texts->addWidget(name);
    // An empty detail adds no label, so the name stands alone without a blank line under it.
    if (!row.detail.isEmpty()) {
        auto* detail = HeadingKit::label(row.detail, {Theme::font(12, 600), row.detailRed ? Theme::errorRed : Theme::successGreen, 0}, w);
        detail->setObjectName(QStringLiteral("availability"));
        texts->addWidget(detail);
    }
    l->addLayout(texts, 1);
    l->addWidget(roundButton(QStringLiteral("remove"), QStringLiteral("minus"), row.onMinus));
    auto* box = new QLineEdit(text, w);
    box->setObjectName(QStringLiteral("quantity"));
    box->setFixedWidth(52);
    box->setAlignment(Qt::AlignCenter);
    box->setInputMethodHints(Qt::ImhDigitsOnly);
    box->setReadOnly(row.readOnly);
    Theme::setLook(box, "quantityBox");
    // A read-only box reports taps through the filter, while an editable one reports typing below;
    // the readOnly flag keeps the two paths apart.
    if (row.readOnly && row.onBoxTap) box->installEventFilter(new TapFilter(row.onBoxTap, box));
    // textEdited fires for user edits but not for setText, so the caller can write a corrected
    // quantity into the box without calling onTyped again.
    if (!row.readOnly && row.onTyped)
        QObject::connect(box, &QLineEdit::textEdited, box, [cb = row.onTyped](const QString& t) { cb(t); });
    l->addWidget(box);
    l->addWidget(roundButton(QStringLiteral("add"), QStringLiteral("plus"), row.onPlus));
    // The box still belongs to the row, so the stored pointer is valid only while the row exists;
    // pass null when it is not needed.
    if (boxOut) *boxOut = box;
    return card(w);
}

void askQuantity(QWidget* page, const QString& title, std::function<void(qint64)> onValue) {
    // The lambda captures nothing and takes everything by value: parameters are copied into the
    // coroutine frame, whereas captures would be lost with the lambda when askQuantity returns.
    auto ask = [](QPointer<QWidget> page, QString title, std::function<void(qint64)> onValue) -> QCoro::Task<void> {
        KeyPadState::Options o;
        o.title = title;
        auto pad = KeyPad::dorvikKeyPad(o, page ? page->window() : nullptr);
        const qint64 value = co_await pad;
        // The page may be destroyed while the keypad is open; the QPointer is then null and the
        // value is dropped, so onValue can rely on the page still existing.
        if (page && onValue) onValue(value);
    };
    runInBackground(ask(QPointer<QWidget>(page), title, std::move(onValue)), logBackgroundFailure(QStringLiteral("wizard keypad")));
}

}  // namespace EntrepotWizardParts
