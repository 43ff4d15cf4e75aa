/*
 * Lays out the column that a payment form is built in and shows what came of a save. A frame is
 * built on the root widget first; scrollBody() and the caller then add to its public column, and
 * the order of those calls is the order on screen. The frame holds only a pointer and a flag: the
 * widgets belong to the root and outlive it. The banner and the close bar are made without a
 * parent, for the caller to place.
 */
#include "suppliers/ui/paiement_form_frame.h"

#include "foundation/device_helpers.h"
#include "suppliers/paiement_form_issue.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A wide window shows the form at a sheet's width.
constexpr int kPffDesktopWidth = 600;
}  // namespace

// The root must not have a layout yet, as Qt does not replace an existing one.
PaiementFormFrame::PaiementFormFrame(QWidget* root, bool mobile) : mobile_(mobile) {
    auto* outer = new QHBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* col = new QWidget(root);
    col->setObjectName(QStringLiteral("paymentColumn"));
    if (!mobile) col->setMaximumWidth(kPffDesktopWidth);
    column = new QVBoxLayout(col);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // On a wide window the two side stretches share the free width: a root 1000 wide leaves 200 on
    // each side of the 600 column. On a phone they weigh nothing and the column takes the full
    // width.
    outer->addStretch(mobile ? 0 : 1);
    outer->addWidget(col, mobile ? 1 : 0);
    outer->addStretch(mobile ? 0 : 1);
    // Together with the maximum above this fixes the width; without it the stretches could squeeze
    // the column down to its content's preferred width.
    if (!mobile) col->setMinimumWidth(kPffDesktopWidth);
}

QVBoxLayout* PaiementFormFrame::scrollBody() {
    const auto& sp = Theme::tokens().spacing;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("paymentScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width. As the horizontal bar is off, content that cannot
    // shrink to that width is cut off at the side.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("paymentBody"));
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(mobile_ ? sp.l : sp.x4, sp.s, mobile_ ? sp.l : sp.x4, sp.l);
    v->setSpacing(sp.l);
    scroll->setWidget(body);
    // The stretch gives the body the height left by the column's other widgets, so a bar added
    // afterwards stays below the scrolling part.
    column->addWidget(scroll, 1);
    return v;
}

bool PaiementFormFrame::mobileLayout() { return isMobile(); }

QWidget* PaiementFormFrame::fullyPaidBanner(const QString& title, const QString& subtitle) {
    const auto& sp = Theme::tokens().spacing;
    auto* banner = new Card;
    banner->setObjectName(QStringLiteral("fullyPaidBanner"));
    // A copy is made translucent; the shared colour stays opaque for the border and the icon.
    QColor fill = Theme::successGreen;
    fill.setAlphaF(0.10);
    banner->setFill(fill);
    banner->setBorderColor(Theme::successGreen);
    auto* v = new QVBoxLayout(banner);
    v->setContentsMargins(Card::shadowMargins() + QMargins(sp.xxl, sp.x4, sp.xxl, sp.x4));
    v->setSpacing(sp.m);
    QLabel* icon = Icons::label(QStringLiteral("check_circle"), Theme::successGreen, 56);
    icon->setAlignment(Qt::AlignCenter);
    v->addWidget(icon);
    auto* t = new QLabel(title);
    t->setObjectName(QStringLiteral("fullyPaidTitle"));
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    Theme::setText(t, Theme::tokens().type.large, 700, Theme::Tone::success);
    v->addWidget(t);
    // An empty subtitle adds no label, which would otherwise leave extra spacing under the title.
    if (!subtitle.isEmpty()) {
        auto* s = new QLabel(subtitle);
        s->setAlignment(Qt::AlignCenter);
        s->setWordWrap(true);
        Theme::setText(s, Theme::tokens().type.small, 500, Theme::Tone::slate);
        v->addWidget(s);
    }
    return banner;
}

QWidget* PaiementFormFrame::closeBar(const QString& text, std::function<void()> onClose, bool compact) {
    const auto& sp = Theme::tokens().spacing;
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("closeBar"));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(sp.x4, compact ? sp.m : sp.l, sp.x4, compact ? sp.base : sp.xxl);
    auto* close = new QPushButton(text);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setMinimumHeight(Theme::tokens().controls.tallButton);
    Theme::setLook(close, "primary round");
    // onClose is called without a test and must hold a function: an empty one throws on the click.
    // The callback is owned by the connection and goes with the button.
    QObject::connect(close, &QPushButton::clicked, close, [cb = std::move(onClose)] { cb(); });
    h->addWidget(close);
    return bar;
}

void PaiementFormFrame::show(const PaiementFormIssue& issue, ToastCenter& toasts, QWidget* host, const std::function<void()>& onSaved,
                             const std::function<void()>& onClose) {
    using K = PaiementFormIssue::Kind;
    switch (issue.kind) {
    // Only a recorded payment reaches the callbacks; after the other outcomes the form stays open
    // with its entries.
    case K::ignored: return;
    case K::refused:
    case K::echec: MakeForm::errorMessage(toasts, issue.message, issue.title); return;
    case K::connexionRequise: MessageBox::info(issue.message, issue.title, {}, host); return;
    case K::enregistre:
        // The callbacks may end the form: the toast's texts are copied first.
        const QString message = issue.message;
        const QString title = issue.title;
        // The save is answered before the form is closed, so the listener hears the result first.
        // The toast comes last and does not use host, which the close may have ended.
        if (onSaved) onSaved();
        if (onClose) onClose();
        MakeForm::successMessage(toasts, message, title);
        return;
    }
}
