/*
 * Paints the contracts as fixed-height table rows and reports a left click on one through tapped.
 * The header texts, flexes and alignments are static, so the page can build the header from the
 * same lists that paint uses to place its cells. Each cell's text comes from a role of the row's
 * index, and the avatar is fetched through the loader given at construction.
 */
#include "hr/ui/contrats_table_delegate.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "hr/contrats_employes_page_state.h"
#include "hr/ui/employer_row_avatar.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QMouseEvent>
#include <QPainter>

// EmployerRowAvatar reads the photo under its own role number. Should the two drift apart, it
// would query the wrong role with no other sign, so the build stops instead.
static_assert(ContratsEmployesPageState::PhotoRole == EmployerRowAvatar::photoRole);

namespace {
// Indexes into the cells cut from flexes(). The order must match headerKeys(), flexes() and
// aligns(), five entries each.
enum CtdColumn { ctdEmployee, ctdType, ctdSalary, ctdPeriod, ctdStatus };
}  // namespace

ContratsTableDelegate::ContratsTableDelegate(ProduitImageLoader* images, QObject* parent) : QStyledItemDelegate(parent), images_(images) {}

QStringList ContratsTableDelegate::headerKeys() {
    return {trKey("employee"), trKey("contract_type"), trKey("base_salary"), trKey("contract_period"), trKey("status")};
}

// Shares of 12: the employee and the period weigh 3 each, a quarter of the total, the others 2.
QList<int> ContratsTableDelegate::flexes() { return {3, 2, 2, 3, 2}; }

// These align the header only. paint sets the right-aligned salary and the centred status itself,
// so a change here needs the same change there.
QList<Qt::Alignment> ContratsTableDelegate::aligns() {
    return {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft, Qt::AlignHCenter};
}

QSize ContratsTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight);
}

void ContratsTableDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    p->save();
    const QRect r = option.rect;
    // The shade is chosen by the record's id, not by its row number. The hover tint and the rule
    // go over it, so this fill must come first.
    p->fillRect(r, PosTableUi::rowShade(index.data(QueryListModel::IdRole).toString()));
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, PosTableUi::hoverTint);
    p->setPen(PosTableUi::rule);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    const QList<QRect> cells = PosTableUi::tableColumns(r, flexes());
    const QString name = index.data(Qt::DisplayRole).toString();
    // The copy's name, "?" in the avatar without one.
    const QString initialOf = name == QStringLiteral("—") ? QStringLiteral("?") : name;
    // The cell still shows the dash as the name; only the avatar gets the question mark.
    PosTableUi::paintNameWithAvatar(*p, cells[ctdEmployee], name, [&](QPainter& painter, const QRect& circle) {
        EmployerRowAvatar::paint(painter, circle, index, option, images_, [&initialOf](QPainter& q, const QRect& c) {
            PosTableUi::paintInitialsAvatar(q, c, initialOf);
        });
    });
    const QFont cellFont = Theme::font(13, 500);
    PosTableUi::paintElided(*p, cells[ctdType], index.data(ContratsEmployesPageState::TypePosteRole).toString(), PosTableUi::cellText,
                            cellFont);
    PosTableUi::paintElided(*p, cells[ctdSalary], index.data(QueryListModel::TrailingRole).toString(), PosTableUi::moneyText,
                            Theme::font(13, 600), Qt::AlignRight | Qt::AlignVCenter);
    PosTableUi::paintElided(*p, cells[ctdPeriod], index.data(ContratsEmployesPageState::PeriodRole).toString(), PosTableUi::cellText,
                            cellFont);
    PosTableUi::paintStatusBadge(*p, cells[ctdStatus], index.data(QueryListModel::BadgeRole).toString(),
                                 index.data(QueryListModel::BadgeColorRole).value<QColor>(), Qt::AlignCenter);
    p->restore();
}

// Acts on the release of the left button and returns true to mark it as handled. Other events
// return false, and the base class is not called, so its own editor handling does not apply here.
bool ContratsTableDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    emit tapped(index.row());
    return true;
}
