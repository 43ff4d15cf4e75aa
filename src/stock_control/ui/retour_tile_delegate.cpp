/*
 * Draws one defective return as a rounded card straight onto a list view's painter. For a row,
 * paint() fetches the record through the at_ callback, has texts() turn it into seven strings, and
 * places those by their position in the list. The two free functions draw elided text and pale
 * chips for it. sizeHint() gives each row the same height, so the offsets in paint() must fit
 * inside that constant.
 */
#include "stock_control/ui/retour_tile_delegate.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "stock_control/retour_defectueux_labels.h"
#include "stock_control/retour_defectueux_page_state.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// A card of three text rows and a chip row, with the 8-point gap between tiles.
constexpr int kRetourTileHeight = 128;

void retourTileText(QPainter& p, const QRect& r, const QString& s, const QColor& c, int size, int weight,
                    Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
    PosTableUi::paintElided(p, r, s, c, Theme::font(size, weight), a);
}

// A small pale chip at x; returns where the next one starts.
int retourTileChip(QPainter& p, int x, int y, int right, const QString& s) {
    // Measured on the painter's device, as the text is drawn.
    p.setFont(Theme::font(Theme::tokens().type.caption, 600));
    // The extra 22 pixels hold the 19 of side padding taken off below and leave 3 spare: a
    // 40-pixel text gets a 62-pixel chip and 43 for its words. Near the right edge the chip
    // shrinks and its text is elided.
    const int w = std::min(p.fontMetrics().horizontalAdvance(s) + 22, std::max(0, right - x));
    // Padding alone takes 19 pixels, so a narrower chip would show no text. It is skipped and x
    // stays put for the next one.
    if (w <= 20) return x;
    const QRect chip(x, y, w, 24);
    QPainterPath path;
    path.addRoundedRect(QRectF(chip), 12, 12);
    p.fillPath(path, Theme::paleField);
    retourTileText(p, chip.adjusted(10, 0, -9, 0), s, Theme::slateDark, Theme::tokens().type.caption, 600, Qt::AlignCenter);
    return chip.right() + 8;
}
}  // namespace

RetourTileDelegate::RetourTileDelegate(RetourAt at, QString devise, QObject* parent)
    : QStyledItemDelegate(parent), at_(std::move(at)), devise_(std::move(devise)) {}

QStringList RetourTileDelegate::texts(const RetourDefectueux& r) const {
    // paint() reads this list by index: 0 and 1 share the first row, 2 is the second, 3 to 5
    // become chips, 6 is the last row. Reordering here means changing the indexes there.
    return {r.produitNom,
            Money::moneyFormat(docdb::Value(r.montant), devise_),
            r.numero + QStringLiteral(" · ") + r.commandeNumero,
            QString::number(r.quantite),
            RetourDefectueuxLabels::motif(r.motif),
            RetourDefectueuxLabels::compensation(r.compensation),
            RetourDefectueuxPageState::tileFooter(r)};
}

QSize RetourTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), kRetourTileHeight);
}

void RetourTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const RetourDefectueux* r = at_(index.row());
    // A row without a record stays blank but keeps its height.
    if (!r) return;
    const QStringList t = texts(*r);
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 4, 0, -4);
    QPainterPath path;
    path.addRoundedRect(QRectF(card), 12, 12);
    p.fillPath(path, Theme::surface);
    p.setPen(QPen(Theme::border, 1));
    p.drawPath(path);
    const QRect in = card.adjusted(14, 10, -14, -10);
    const auto& type = Theme::tokens().type;
    p.setFont(Theme::font(type.control, 800));
    // The value is measured first and the product name gets what remains less 10 pixels, so a long
    // name is elided and the amount stays whole.
    const int amountWidth = p.fontMetrics().horizontalAdvance(t[1]) + 4;
    retourTileText(p, QRect(in.left(), in.top(), std::max(0, in.width() - amountWidth - 10), 22), t[0], Theme::darkText, type.control, 700);
    retourTileText(p, QRect(in.right() - amountWidth, in.top(), amountWidth, 22), t[1], Theme::brand, type.control, 800,
                   Qt::AlignRight | Qt::AlignVCenter);
    retourTileText(p, QRect(in.left(), in.top() + 24, in.width(), 18), t[2], Theme::slate, type.caption, 500);
    int x = in.left();
    for (int i = 3; i <= 5; ++i) x = retourTileChip(p, x, in.top() + 46, in.right(), t[i]);
    retourTileText(p, QRect(in.left(), in.top() + 76, in.width(), 18), t[6], Theme::slate, type.caption, 500);
    p.restore();
}
