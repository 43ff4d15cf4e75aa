/*
 * Paints a product row as a rounded card, with no widget behind it. Each paint turns the row
 * number into a product through one callback, then the product's id into an optional quantity
 * through the other. Whether that quantity is present switches the fill, border, name and right
 * end between the chosen and unchosen looks. Nothing about the choice is stored here, so a change
 * shows at the next repaint. The painted pill takes its place from the same static function that
 * serves hit-testing, which keeps the two aligned.
 */
#include "stock_control/ui/transfert_produit_delegate.h"

#include "catalogue/categorie_keys.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kTransfertProduitGap = 4;
constexpr int kTransfertProduitPad = 14;
constexpr int kTransfertProduitPill = 28;
constexpr int kTransfertProduitMark = 24;

// Leaves 4 pixels free above and below, so a 76 pixel row holds a 68 pixel card and neighbouring
// cards stand 8 apart.
QRect transfertProduitCard(const QRect& row) { return row.adjusted(2, kTransfertProduitGap, -2, -kTransfertProduitGap); }

void transfertProduitText(QPainter& p, const QRect& r, const QString& s, const QColor& c, int size, int weight) {
    PosTableUi::paintElided(p, r, s, c, Theme::font(size, weight));
}
}  // namespace

TransfertProduitDelegate::TransfertProduitDelegate(ProduitAt produitAt, QuantityOf quantityOf, QObject* parent)
    : QStyledItemDelegate(parent), produitAt_(std::move(produitAt)), quantityOf_(std::move(quantityOf)) {}

QSize TransfertProduitDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight);
}

// Measures the text in the font paint() draws it with, plus 12 pixels a side; change the font in
// both places. QRect::right() is the last pixel inside, hence the + 1: with card.right() at 300
// and a width of 80, the pill covers 207 to 286, ending 14 before the card's edge.
QRect TransfertProduitDelegate::pillRect(const QRect& row, qint64 quantite) {
    const QRect card = transfertProduitCard(row);
    const int width = QFontMetrics(Theme::font(Theme::tokens().type.caption, 700)).horizontalAdvance(pillText(quantite)) + 24;
    return QRect(card.right() - kTransfertProduitPad - width + 1, card.center().y() - kTransfertProduitPill / 2, width, kTransfertProduitPill);
}

void TransfertProduitDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<Produit> produit = produitAt_(index.row());
    // Returns before save(), so a row without a product stays blank and the painter's state stack
    // stays balanced.
    if (!produit) return;
    const std::optional<qint64> quantite = quantityOf_(produit->id);
    const Theme::TypeScale& type = Theme::tokens().type;
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect card = transfertProduitCard(option.rect);
    const bool hovered = option.state & QStyle::State_MouseOver;
    QPainterPath path;
    // The half-pixel inset centres the one-pixel border on whole pixels, which keeps it sharp
    // under antialiasing.
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), Theme::tokens().radii.large, Theme::tokens().radii.large);
    // The test is on presence, not value: a quantity of 0 still paints as chosen, and chosen wins
    // over hovered.
    p.fillPath(path, quantite ? Theme::alpha(Theme::brand, 0.06) : hovered ? Theme::tokens().colors.surfaceHover : Theme::surface);
    p.setPen(QPen(quantite ? Theme::brand : Theme::border, quantite ? 2 : 1));
    p.drawPath(path);

    int right = card.right() - kTransfertProduitPad;
    if (quantite) {
        const QRect pill = pillRect(option.rect, *quantite);
        QPainterPath pp;
        pp.addRoundedRect(QRectF(pill), pill.height() / 2.0, pill.height() / 2.0);
        p.fillPath(pp, Theme::brand);
        p.setFont(Theme::font(type.caption, 700));
        p.setPen(Theme::onBrand);
        p.drawText(pill, Qt::AlignCenter, pillText(*quantite));
        // The texts stop 10 pixels short of the pill, so a longer quantity narrows them and they
        // elide sooner.
        right = pill.left() - 10;
    } else {
        const QRect mark(right - kTransfertProduitMark + 1, card.center().y() - kTransfertProduitMark / 2, kTransfertProduitMark, kTransfertProduitMark);
        p.drawPixmap(mark, Icons::icon(QStringLiteral("radio_button_unchecked"), Theme::greyLight, kTransfertProduitMark).pixmap(mark.size()));
        right = mark.left() - 10;
    }
    const QRect texts(card.left() + kTransfertProduitPad, card.top() + 8, right - card.left() - kTransfertProduitPad, card.height() - 16);
    // Three equal lines: a 68 pixel card leaves 52 for text, so each line gets 17 and one pixel
    // stays unused.
    const int line = texts.height() / 3;
    transfertProduitText(p, QRect(texts.left(), texts.top(), texts.width(), line), produit->nom, quantite ? Theme::brand : Theme::darkText,
                  type.control, quantite ? 800 : 700);
    transfertProduitText(p, QRect(texts.left(), texts.top() + line, texts.width(), line), produit->categorie.value(CategorieKeys::nom).toString(),
                  Theme::slate, type.caption, 500);
    transfertProduitText(p, QRect(texts.left(), texts.top() + 2 * line, texts.width(), line), stockText(produit->stock), Theme::slate,
                  type.caption, 600);
    p.restore();
}
