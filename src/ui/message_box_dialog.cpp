/*
 * Builds alert dialogs on the modal overlay: a card with a title, a wrapped message and a row of
 * text buttons. The constructor leaves the row empty, addAction fills it, and open() lays the card
 * out and shows it. confirm and info run that sequence and return the open dialog, which deletes
 * itself after closing.
 */
#include "ui/message_box_dialog.h"

#include "foundation/app_translations.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

MessageBoxDialog::MessageBoxDialog(const QString& title, const QString& message, QWidget* host) : ModalOverlay(host) {
    // This also turns off Escape, so the dialog stays until an action or other code closes it.
    setDismissible(false);
    card_ = new QWidget(this);
    auto* l = new QVBoxLayout(card_);
    l->setContentsMargins(24, 22, 24, 16);
    l->setSpacing(10);
    auto* t = new QLabel(title, card_);
    t->setFont(Theme::font(19, 800));
    t->setWordWrap(true);
    auto* m = new QLabel(message, card_);
    m->setFont(Theme::font(15, 500));
    Theme::setTone(m, Theme::Tone::slateDark);
    m->setWordWrap(true);
    l->addWidget(t);
    l->addWidget(m);
    l->addSpacing(8);
    actions_ = new QWidget(card_);
    auto* al = new QHBoxLayout(actions_);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(8);
    // The stretch goes in first, so buttons added later gather at the far end of the row.
    al->addStretch(1);
    l->addWidget(actions_);
}

QPushButton* MessageBoxDialog::addAction(const QString& text, const QColor& color, std::function<void()> action) {
    auto* b = new QPushButton(text, actions_);
    Theme::setLook(b, "text");
    Theme::setTextColor(b, color);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumWidth(88);
    // An empty action leaves a button that does nothing when clicked; the dialog is not closed on
    // its behalf.
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
    actions_->layout()->addWidget(b);
    return b;
}

void MessageBoxDialog::layoutContent() {
    // Leaves 24 pixels on either side of a narrow window: 400 wide gives a card of 352, while 1000
    // gives the full 420.
    const int w = qMin(420, width() - 48);
    card_->setFixedWidth(w);
    // Wrapped texts take the height they need at this width, not at the layout's own guess.
    QLayout* l = card_->layout();
    card_->resize(w, l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height());
    card_->move((width() - w) / 2, (height() - card_->height()) / 2);
}

void MessageBoxDialog::paintEvent(QPaintEvent* e) {
    // The base fills the scrim first, then shadow and surface go over it; the card's labels and
    // buttons are child widgets and paint last.
    ModalOverlay::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = card_->geometry();
    Paint::shadow(p, r, 20, QColor(0, 0, 0, 45), 8, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::surface);
    p.drawRoundedRect(r, 20, 20);
}

namespace MessageBox {

MessageBoxDialog* confirm(const QString& message, std::function<void()> onConfirm, const QString& title,
                          ConfirmOptions options, QWidget* host) {
    auto* d = new MessageBoxDialog(title, message, host);
    QPointer<MessageBoxDialog> guard(d);
    const QString no = options.onCancelText.isEmpty() ? AppTranslations::tr(QStringLiteral("no")) : options.onCancelText;
    const QString yes = options.onConfirmText.isEmpty() ? AppTranslations::tr(QStringLiteral("yes")) : options.onConfirmText;
    // The guard makes the default cancel do nothing if the dialog is already gone. A caller's own
    // onCancel replaces it and has to close the dialog itself.
    auto cancel = options.onCancel ? options.onCancel : std::function<void()>([guard] {
        if (guard) guard->close();
    });
    d->addAction(no, Qt::black, cancel);
    d->addAction(yes, options.onConfirmColor, std::move(onConfirm));
    d->open();
    return d;
}

MessageBoxDialog* info(const QString& message, const QString& title, std::function<void()> onPressed, QWidget* host) {
    auto* d = new MessageBoxDialog(title, message, host);
    QPointer<MessageBoxDialog> guard(d);
    // As with cancel, a given onPressed takes the place of closing, so it must close the dialog.
    d->addAction(QStringLiteral("OK"), Theme::brand, onPressed ? onPressed : std::function<void()>([guard] {
        if (guard) guard->close();
    }));
    d->open();
    return d;
}

}  // namespace MessageBox
