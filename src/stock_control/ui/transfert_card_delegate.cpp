/*
 * Paints a shop's transfers as cards directly on a list view's painter. The at_ callback turns a
 * row into a transfer, and the presentation helpers turn that into wording, icon and colour family
 * as seen from boutiqueId_. sizeHint() and paint() must agree on when a note is present, because
 * the note box is drawn in the extra height reserved for it.
 */
#include "stock_control/ui/transfert_card_delegate.h"

#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
namespace TCP = TransfertPresentation;
// 112 less the 6-pixel outer gaps and 12-pixel paddings leaves 76, and the second row ends at 52 +
// 22 = 74. With a note, 52 more gives 128, and its box ends at 82 + 44 = 126.
constexpr int kCardBase = 112;
constexpr int kNoteBox = 44;

void cardText(QPainter& p, const QRect& r, const QString& s, const QColor& c, int size, int weight,
              Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
    PosTableUi::paintElided(p, r, s, c, Theme::font(size, weight), a);
}
}  // namespace

TransfertCardDelegate::TransfertCardDelegate(TransfertAt at, QString boutiqueId, QObject* parent)
    : QStyledItemDelegate(parent), at_(std::move(at)), boutiqueId_(std::move(boutiqueId)) {}

QColor TransfertCardDelegate::colorOf(TCP::Famille famille) {
    switch (famille) {
    case TCP::Famille::orange: return Theme::orange;
    case TCP::Famille::vert: return Theme::successGreen;
    case TCP::Famille::rouge: return Theme::errorRed;
    case TCP::Famille::gris: return Theme::grey;
    case TCP::Famille::bleu: return Theme::info;
    }
    // Reached by a value that matches no case, which then gets the same colour as bleu.
    return Theme::info;
}

QStringList TransfertCardDelegate::texts(const TransfertBoutique& t) const {
    QStringList out{TCP::titre(t, boutiqueId_), TCP::date(t), TCP::statut(t.status).libelle, TCP::sens(t, boutiqueId_), TCP::produits(t)};
    // The note is dereferenced on the strength of aNote() alone, so that test must imply the note
    // is set.
    if (TCP::aNote(t)) out << *t.note;
    return out;
}

QSize TransfertCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const TransfertBoutique* t = at_(index.row());
    // A row without a transfer gets the plain height, and paint() leaves it empty.
    return QSize(option.rect.width(), kCardBase + (t && TCP::aNote(*t) ? kNoteBox + 8 : 0));
}

void TransfertCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const TransfertBoutique* t = at_(index.row());
    if (!t) return;
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QRect card = option.rect.adjusted(12, 6, -12, -6);
    QPainterPath path;
    path.addRoundedRect(QRectF(card), 12, 12);
    p.fillPath(path, hovered ? Theme::surfaceHover : Theme::surface);
    p.setPen(QPen(Theme::border, 1));
    p.drawPath(path);

    const TCP::Statut st = TCP::statut(t->status);
    const QColor sc = colorOf(st.famille);
    const QRect in = card.adjusted(14, 12, -14, -12);
    // First row: the tinted icon square, the title over the date, the status chip.
    const QRect square(in.left(), in.top(), 40, 40);
    QPainterPath sq;
    sq.addRoundedRect(QRectF(square), 10, 10);
    p.fillPath(sq, Theme::alpha(sc, 0.12));
    Icons::icon(st.icone, sc, 22).paint(&p, square.adjusted(9, 9, -9, -9));
    // The badge returns the rectangle it really took, at most the 110 pixels offered here if the
    // label fits. The title and date stop 8 pixels before it, so a short status leaves them more
    // room.
    const QRect chip = PosTableUi::paintStatusBadge(p, QRect(in.right() - 110, in.top() + 6, 110, 26), st.libelle, sc, Qt::AlignRight | Qt::AlignVCenter);
    const int textLeft = square.right() + 12;
    const int textWidth = std::max(0, chip.left() - 8 - textLeft);
    cardText(p, QRect(textLeft, in.top(), textWidth, 22), TCP::titre(*t, boutiqueId_), Theme::darkText, 15, 700);
    cardText(p, QRect(textLeft, in.top() + 22, textWidth, 18), TCP::date(*t), Theme::slate, 12, 500);

    // Second row: the direction and the count.
    const int y = in.top() + 52;
    const bool source = TCP::estSource(*t, boutiqueId_);
    const QRect arrow(in.left(), y + 2, 18, 18);
    Icons::icon(source ? QStringLiteral("call_made") : QStringLiteral("call_received"), source ? Theme::orange : Theme::brand, 18).paint(&p, arrow);
    const QString count = TCP::produits(*t);
    const QFont countFont = Theme::font(13, 600);
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(count) + 4;
    // The text starts 23 pixels in, after the arrow. Taking off 30 as well as the count's width
    // leaves a 6-pixel gap before the count.
    cardText(p, QRect(arrow.right() + 6, y, in.width() - countWidth - 30, 22), TCP::sens(*t, boutiqueId_), Theme::slate, 13, 500);
    cardText(p, QRect(in.right() - countWidth, y, countWidth, 22), count, Theme::darkText, 13, 600, Qt::AlignRight | Qt::AlignVCenter);

    if (TCP::aNote(*t)) {
        const QRect box(in.left(), y + 30, in.width(), kNoteBox);
        QPainterPath nb;
        nb.addRoundedRect(QRectF(box), 8, 8);
        p.fillPath(nb, Theme::pageBackground);
        Icons::icon(QStringLiteral("note"), Theme::slate, 16).paint(&p, QRect(box.left() + 10, box.center().y() - 8, 16, 16));
        // simplified() turns line breaks and runs of spaces into single spaces, so a note of
        // several lines reads as one elided line. texts() gives the note as it was typed.
        cardText(p, box.adjusted(34, 0, -10, 0), t->note->simplified(), Theme::slate, 13, 400);
    }
    p.restore();
}
