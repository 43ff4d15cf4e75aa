/*
 * Builds the widget for one order line and paints its background. The constructor creates all the
 * labels from the entry, and nothing updates them later, so a changed line needs a new widget.
 * Only the returned and even flags are kept, for paintEvent to choose the colours. A tap on the
 * paid control changes nothing here: it is passed on as paidControlTapped for the owner to act on.
 */
#include "order_management/ui/commande_ligne_entry.h"

#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text is forced because a label guesses the format by default, and a product name holding
// something like "<b>" would be read as markup. Wrapping is on for every label made here; the
// quantity and the amount switch it off again.
QLabel* text(const QString& t, int size, int weight, Theme::Tone tone, QWidget* parent) {
    auto* l = new QLabel(t, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    return l;
}
}  // namespace

CommandeLigneEntry::CommandeLigneEntry(const CommandeLignesView::Entry& e, bool even, ProduitImageLoader* images, QWidget* parent)
    : QWidget(parent), returned_(e.returned > 0), even_(even) {
    setObjectName(QStringLiteral("commandeLigne"));
    const auto& type = Theme::tokens().type;
    auto* h = new QHBoxLayout(this);
    // A line with returned units has a bar 4 wide painted at its left edge. The margin of 14
    // leaves 10 clear beside it, against 12 on a line without the bar.
    h->setContentsMargins(returned_ ? 14 : 12, 10, 12, 10);
    h->setSpacing(12);
    if (images)
        h->addWidget(new ProduitImageBox(*images, Qt::KeepAspectRatioByExpanding, e.image.isEmpty() ? std::nullopt : std::optional(e.image),
                                         48, 48, this),
                     0, Qt::AlignTop);
    auto* v = new QVBoxLayout;
    v->setSpacing(3);
    QLabel* name = text(e.name, type.body, 700, Theme::Tone::ink, this);
    name->setObjectName(QStringLiteral("ligneName"));
    // Limits the name to two lines: with a line spacing of 18 the maximum is 38, and a third line
    // is cut off. Measured after text() has applied the size and weight, as the limit depends on
    // the font.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    v->addWidget(name);
    if (!e.category.isEmpty()) v->addWidget(text(e.category, type.caption, 500, Theme::Tone::slate, this));
    auto* prices = new QHBoxLayout;
    prices->setSpacing(8);
    QLabel* unit = text(e.unitPrice, type.small, 600, Theme::Tone::slate, this);
    unit->setObjectName(QStringLiteral("ligneUnitPrice"));
    // The unit price takes the spare width, which pushes the quantity and the amount to the right
    // edge.
    prices->addWidget(unit, 1);
    QLabel* qty = text(QStringLiteral("x") + e.quantity, type.caption, 800, Theme::Tone::brand, this);
    qty->setObjectName(QStringLiteral("ligneQuantity"));
    qty->setWordWrap(false);
    Theme::setLook(qty, "pill");
    Theme::setTone(qty, Theme::Tone::brand);
    prices->addWidget(qty);
    QLabel* amount = text(e.amount, type.body, 800, Theme::Tone::ink, this);
    amount->setObjectName(QStringLiteral("ligneAmount"));
    amount->setWordWrap(false);
    prices->addWidget(amount);
    v->addLayout(prices);
    if (returned_) {
        QLabel* ret = text(CountText::trParams(QStringLiteral("retour_def_line_returned"), QStringLiteral("qty"), e.returned, {}),
                           type.caption, 700, Theme::Tone::orange, this);
        ret->setObjectName(QStringLiteral("ligneReturned"));
        v->addWidget(ret);
    }
    if (e.profit) {
        QLabel* p = text(T("profit") + QStringLiteral(": ") + *e.profit, type.caption, 700, Theme::Tone::brand, this);
        p->setObjectName(QStringLiteral("ligneProfit"));
        v->addWidget(p);
    }
    if (e.control) {
        const CommandeLignesView::PaidState& s = *e.control;
        // A paid count that is absent reads as 0 in the label: for a quantity of 3 the text
        // receives paid 0 and total 3.
        const QString label = CountText::trParams(s.textKey(), QStringLiteral("paid"), s.paid.value_or(0),
                                                  {{QStringLiteral("total"), QString::number(s.quantity)}});
        const bool marked = s.markedPaid();
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("lignePaidControl"));
        // A tap leaves the keyboard focus where it was, and the Tab key skips the button.
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(s.locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
        b->setIcon(Icons::icon(marked ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                               marked ? Theme::brand : Theme::grey, 18));
        b->setText(label);
        Theme::setLook(b, "link");
        Theme::setTone(b, marked ? Theme::Tone::brand : Theme::Tone::grey);
        b->setProperty("locked", s.locked);
        // A disabled button emits no clicked signal, so a locked line can't send paidControlTapped
        // even though it is connected below.
        if (s.locked) b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, &CommandeLigneEntry::paidControlTapped);
        // Stays null when the entry has no control, so callers of paidControl() must test it.
        control_ = b;
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(b);
        if (s.locked) {
            QLabel* lock = Icons::label(QStringLiteral("lock"), Theme::brand, 16, this);
            lock->setObjectName(QStringLiteral("ligneLocked"));
            row->addWidget(lock);
        }
        row->addStretch(1);
        v->addLayout(row);
    }
    // The text column takes all the width the picture leaves.
    h->addLayout(v, 1);
}

void CommandeLigneEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (returned_) {
        p.fillRect(rect(), Theme::alpha(Theme::orange, 0.08));
        p.fillRect(QRect(0, 0, 4, height()), Theme::orange);
    } else {
        p.fillRect(rect(), even_ ? Theme::surface : Theme::paleField);
    }
    p.fillRect(QRect(0, height() - 1, width(), 1), Theme::divider);
}
