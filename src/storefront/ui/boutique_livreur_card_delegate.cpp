/*
 * Paints the leading area of a person's card as a lightly tinted circle with one letter centred in
 * it. The row's accent role gives the colour and its display text the letter.
 */
#include "storefront/ui/boutique_livreur_card_delegate.h"

#include "foundation/query_list_model.h"
#include "storefront/boutique_livreurs_section_state.h"
#include "ui/theme.h"

#include <QPainter>

void BoutiqueLivreurCardDelegate::paintLeading(QPainter& p, const QRect& tile, const QStyleOptionViewItem&,
                                               const QModelIndex& index) const {
    const QColor accent = index.data(QueryListModel::AccentColorRole).value<QColor>();
    // A row whose model gives no valid accent falls back to the brand colour, so circle and letter
    // still show.
    const QColor tint = accent.isValid() ? accent : Theme::brand;
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(tint, 0.14));
    p.drawEllipse(tile);
    p.setFont(Theme::font(Theme::tokens().type.title, 700));
    p.setPen(tint);
    p.drawText(tile, Qt::AlignCenter, BoutiqueLivreursSectionState::avatarLetter(index.data(Qt::DisplayRole).toString()));
}
