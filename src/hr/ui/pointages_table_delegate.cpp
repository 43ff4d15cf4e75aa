/*
 * Paints one time entry per table row and turns a manager's tap on the status badge into
 * validateTapped. paint and editorEvent both ask mayManage_ at the moment of use and read the same
 * ValideRole, so the wording shown and the reaction to a tap follow the same rules. The cells come
 * from PosTableUi::tableColumns with flexes(), in painting as in the hit test. The delegate
 * changes no data itself: that is left to the receiver of the signal.
 */
#include "hr/ui/pointages_table_delegate.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "hr/pointages_page_state.h"
#include "hr/ui/employer_row_avatar.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// Indexes into the rectangles from tableColumns. headerKeys, flexes and alignments list their
// entries in this same order, so a new or moved column must change in all four.
enum PtdColumn { ptdEmployee, ptdDate, ptdHours, ptdStatus };
const QColor kPtdValidated(0x10, 0xB9, 0x81);
const QColor kPtdPending(0xF5, 0x9E, 0x0B);

// Validation comes before the right to manage: a validated entry reads "validated" for a manager
// too. An open one reads "validate" with the right and "pending" without it, in the same colour.
QString ptdStatusText(const QModelIndex& index, bool manage, QColor* color) {
    if (index.data(PointagesPageState::ValideRole).toBool()) {
        *color = kPtdValidated;
        return AppTranslations::tr(QStringLiteral("validated"));
    }
    *color = kPtdPending;
    return AppTranslations::tr(manage ? QStringLiteral("validate") : QStringLiteral("pending"));
}
}  // namespace

PointagesTableDelegate::PointagesTableDelegate(ProduitImageLoader* images, std::function<bool()> mayManage, QObject* parent)
    : QStyledItemDelegate(parent), images_(images), mayManage_(std::move(mayManage)) {}

QStringList PointagesTableDelegate::headerKeys() {
    return {trKey("employee"), trKey("date"), trKey("hours_worked_short"), trKey("status")};
}
QList<int> PointagesTableDelegate::flexes() { return {3, 2, 2, 2}; }
QList<Qt::Alignment> PointagesTableDelegate::alignments() { return {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter}; }

QSize PointagesTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight);
}

QRect PointagesTableDelegate::statusRect(const QRect& row, const QString& text) {
    const QRect cell = PosTableUi::tableColumns(row, flexes()).at(ptdStatus);
    const QFontMetrics fm(Theme::font(11, 700));
    // The width is the text plus 20, but no more than the cell: a text 60 wide gives 80 in a cell
    // of 200, and 70 in a cell of 70.
    const int w = std::min(cell.width(), fm.horizontalAdvance(text) + 20);
    const int h = fm.height() + 8;
    return QRect(cell.center().x() - w / 2, cell.center().y() - h / 2, w, h);
}

void PointagesTableDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    // The row shade is keyed by the document id, not the row number. A model of another kind gives
    // an empty id.
    const auto* model = qobject_cast<const QueryListModel*>(index.model());
    const QString id = model ? model->document(index.row()).id() : QString();
    p->fillRect(r, PosTableUi::rowShade(id));
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, PosTableUi::hoverTint);
    p->setPen(PosTableUi::rule);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    const QList<QRect> cells = PosTableUi::tableColumns(r, flexes());
    const QString name = index.data(Qt::DisplayRole).toString();
    // A lone dash is passed on as an empty name, while the initials painter still gets the name as
    // the model gave it.
    PosTableUi::paintNameWithAvatar(*p, cells[ptdEmployee], name == QStringLiteral("—") ? QString() : name,
                                    [&](QPainter& painter, const QRect& circle) {
                                        EmployerRowAvatar::paint(painter, circle, index, option, images_,
                                                                 [&name](QPainter& q, const QRect& c) { PosTableUi::paintInitialsAvatar(q, c, name); });
                                    });
    const QString day = index.data(QueryListModel::SubtitleRole).toString() + QStringLiteral(" • ") +
                        index.data(PointagesPageState::EntreeRole).toString() + QStringLiteral(" → ") +
                        index.data(PointagesPageState::SortieRole).toString();
    PosTableUi::paintElided(*p, cells[ptdDate], day, PosTableUi::cellText, Theme::font(13, 500));
    PosTableUi::paintElided(*p, cells[ptdHours], index.data(PointagesPageState::HoursRole).toString(), PosTableUi::cellText,
                            Theme::font(13, 600), Qt::AlignRight | Qt::AlignVCenter);
    QColor color;
    const QString status = ptdStatusText(index, mayManage_ && mayManage_(), &color);
    PosTableUi::paintStatusBadge(*p, cells[ptdStatus], status, color, Qt::AlignCenter);
    p->restore();
}

bool PointagesTableDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton || !mayManage_ || !mayManage_()) return false;
    if (index.data(PointagesPageState::ValideRole).toBool()) return false;
    // An open entry shows a manager the word "validate", so that text sets the width of the
    // target. A release elsewhere in the row returns false and is left to the view.
    if (!statusRect(option.rect, AppTranslations::tr(QStringLiteral("validate"))).contains(me->position().toPoint())) return false;
    emit validateTapped(index.row());
    return true;
}
