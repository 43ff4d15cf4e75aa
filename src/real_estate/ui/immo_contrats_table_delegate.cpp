/*
 * Paints the rows of the lease table and turns clicks on them into signals. A row's rectangle is
 * split by the flexes of columns(), and painting, clicks and the tooltip all take the icon squares
 * from the same editRect and resilierRect, so what is drawn and what reacts stay the same area.
 * The rights are callbacks asked again for each of these, so a right that changes takes effect at
 * the next paint or click. No lease is changed here: the signals carry the row number and the
 * receiver acts on it.
 */
#include "real_estate/ui/immo_contrats_table_delegate.h"

#include "foundation/app_translations.h"

#include "foundation/query_list_model.h"
#include "real_estate/immo_contrats_state.h"
#include "real_estate/ui/immo_contrat_statut_colour.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QPainter>

namespace {
// These values index the rectangles returned by tableColumns, so their order must follow the
// entries of columns(). A column moved in one place only would be painted in another column's
// cell.
enum IctdColumn { ictdReference, ictdBien, ictdLocataire, ictdPeriode, ictdLoyer, ictdStatut, ictdActions };
using ICTS = ImmoContratsState;

// Read from columns() so that the widths are written once: 2, 3, 2, 2, 2, 2, 2, a sum of 15 of
// which the property column takes 3.
QList<int> ictdFlexes() {
    QList<int> out;
    for (const ListPageViews::TableColumn& c : ImmoContratsTableDelegate::columns()) out << c.flex;
    return out;
}
}  // namespace

QList<ListPageViews::TableColumn> ImmoContratsTableDelegate::columns() {
    return {{T("reference"), 2, Qt::AlignLeft},        {T("immo_terme_bien"), 3, Qt::AlignLeft},
            {T("immo_terme_locataire"), 2, Qt::AlignLeft}, {T("immo_terme_periode"), 2, Qt::AlignLeft},
            {T("immo_label_loyer"), 2, Qt::AlignRight},    {T("status"), 2, Qt::AlignHCenter},
            {T("actions"), 2, Qt::AlignHCenter}};
}

ImmoContratsTableDelegate::ImmoContratsTableDelegate(std::function<bool()> canEdit, std::function<bool()> canResilier, QObject* parent)
    : QStyledItemDelegate(parent), canEdit_(std::move(canEdit)), canResilier_(std::move(canResilier)) {}

QSize ImmoContratsTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight);
}

// Sets both flags on each path, even when it returns no squares. The list holds only the icons the
// row shows, edit before terminate. A lease that is not running shows neither, and an empty
// callback counts as a right not held.
QList<QRect> ImmoContratsTableDelegate::actionRects(const QRect& cell, const QModelIndex& index, bool* edit, bool* resilier) const {
    const bool actif = index.data(ICTS::ActifRole).toBool();
    *edit = actif && canEdit_ && canEdit_();
    *resilier = actif && canResilier_ && canResilier_();
    const int count = int(*edit) + int(*resilier);
    if (count == 0) return {};
    const QList<QRect> cells = PosTableUi::tableColumns(cell, ictdFlexes());
    return PosTableUi::actionRowRects(cells[ictdActions], count);
}

QRect ImmoContratsTableDelegate::editRect(const QRect& cell, const QModelIndex& index) const {
    bool edit = false, resilier = false;
    const QList<QRect> rects = actionRects(cell, index, &edit, &resilier);
    // The flag guards the access: without it the list may be empty, and front() on an empty list
    // is undefined.
    return edit ? rects.front() : QRect();
}

QRect ImmoContratsTableDelegate::resilierRect(const QRect& cell, const QModelIndex& index) const {
    bool edit = false, resilier = false;
    const QList<QRect> rects = actionRects(cell, index, &edit, &resilier);
    // Terminate takes the last square: the second when both icons show, the only one when edit is
    // not shown.
    return resilier ? rects.back() : QRect();
}

void ImmoContratsTableDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    p->save();
    const QRect r = option.rect;
    // The order of the fills matters: the hover tint goes over the row's background, and the texts
    // and icons go over both.
    p->fillRect(r, PosTableUi::rowBackground(index.row()));
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, PosTableUi::hoverTint);
    p->setPen(PosTableUi::rule);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    const QList<QRect> cells = PosTableUi::tableColumns(r, ictdFlexes());
    const QFont cellFont = Theme::font(13, 500);
    PosTableUi::paintElided(*p, cells[ictdReference], index.data(Qt::DisplayRole).toString(), PosTableUi::cellText, Theme::font(13, 600));
    PosTableUi::paintElided(*p, cells[ictdBien], index.data(QueryListModel::SubtitleRole).toString(), PosTableUi::cellText, cellFont);
    PosTableUi::paintElided(*p, cells[ictdLocataire], index.data(ICTS::LocataireRole).toString(), PosTableUi::cellText, cellFont);
    // The period breaks after its arrow rather than losing its end.
    const QString periode = index.data(ICTS::PeriodeRole).toString();
    const QFontMetrics fm(cellFont);
    const QRect pc = cells[ictdPeriode];
    if (fm.horizontalAdvance(periode) <= pc.width()) {
        PosTableUi::paintElided(*p, pc, periode, PosTableUi::cellText, cellFont);
    } else {
        const QString debut = index.data(ICTS::DebutRole).toString() + QStringLiteral(" →");
        const QString fin = index.data(ICTS::FinRole).toString();
        const int h = fm.height();
        // Centres the two lines as one block: with a cell 56 high and h = 16, top is 12 below the
        // cell's top, the second line starts at 28 and 12 remain underneath.
        const int top = pc.top() + (pc.height() - 2 * h) / 2;
        PosTableUi::paintElided(*p, QRect(pc.left(), top, pc.width(), h), debut, PosTableUi::cellText, cellFont);
        PosTableUi::paintElided(*p, QRect(pc.left(), top + h, pc.width(), h), fin, PosTableUi::cellText, cellFont);
    }
    PosTableUi::paintElided(*p, cells[ictdLoyer], index.data(QueryListModel::TrailingRole).toString(), PosTableUi::moneyText,
                            Theme::font(13, 700), Qt::AlignRight | Qt::AlignVCenter);
    PosTableUi::paintStatusBadge(*p, cells[ictdStatut], index.data(QueryListModel::BadgeRole).toString(),
                                 immoContratStatutColour(StatutContrat(index.data(ICTS::StatutRole).toInt())), Qt::AlignCenter);
    // Hover is known for the row, not for one icon, so both icons take their hovered look as soon
    // as the mouse is anywhere on the row.
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (const QRect e = editRect(r, index); !e.isNull())
        PosTableUi::paintActionIconButton(*p, e, PosTableUi::editColor(), QStringLiteral("edit"), hovered);
    if (const QRect t = resilierRect(r, index); !t.isNull())
        PosTableUi::paintActionIconButton(*p, t, Theme::figureColours().urgent, QStringLiteral("cancel"), hovered);
    p->restore();
}

// Acts on the release of the left button only. The icons are tested before the row, so a click on
// one does not also emit tapped and open the sheet. Returning true marks the release as handled.
bool ImmoContratsTableDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    if (editRect(option.rect, index).contains(at)) emit editTapped(index.row());
    else if (resilierRect(option.rect, index).contains(at)) emit resilierTapped(index.row());
    else emit tapped(index.row());
    return true;
}

bool ImmoContratsTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    // Only the terminate icon has its own tip. Elsewhere, the base class shows the model's tooltip
    // text if there is one.
    if (event && event->type() == QEvent::ToolTip && resilierRect(option.rect, index).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), T("immo_resilier"), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
