/*
 * Paints employees as fixed-height table rows straight from the model's roles, and turns
 * left-button releases on them into signals. Painting and hit testing each work out the columns
 * and button squares anew from the same helpers, so a click lands on what was drawn only while
 * both make the same calls. The rights are read from the shared page state on each call, and they
 * decide whether the sixth column and its buttons exist.
 */
#include "hr/ui/employes_table_delegate.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "hr/employes_page_state.h"
#include "hr/statut_color.h"
#include "hr/ui/employer_row_avatar.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// These values index the rectangles made from flexes(), so their order must match both
// headerKeys() and flexes(). etdActions is a valid index only when flexes() was asked for the
// actions column.
enum EtdColumn { etdName, etdPoste, etdDepartement, etdSalaire, etdStatus, etdActions };

// Takes the part before the first separator: "Caissier · Vente" gives "Caissier". A subtitle
// without a separator comes back whole.
QString etdPosteText(const QModelIndex& index) {
    // The card's subtitle is "poste · departement"; the table shows them apart.
    return index.data(QueryListModel::SubtitleRole).toString().section(QStringLiteral(" · "), 0, 0);
}
}  // namespace

EmployesTableDelegate::EmployesTableDelegate(EmployesPageState& state, ProduitImageLoader* images, QObject* parent)
    : QStyledItemDelegate(parent), state_(state), images_(images) {}

QStringList EmployesTableDelegate::headerKeys(bool actions) {
    QStringList keys{trKey("name"), trKey("position"), trKey("department"), trKey("base_salary"), trKey("status")};
    if (actions) keys << trKey("actions");
    return keys;
}

// One weight per header key, in the same order: five, or six with actions. Header and rows line up
// only if both are given the same flag.
QList<int> EmployesTableDelegate::flexes(bool actions) {
    QList<int> f{3, 2, 2, 2, 2};
    if (actions) f << 2;
    return f;
}

// The right to edit comes first: without it the list is empty, even for a user who may delete. A
// button's position here is also the index of its square in paint() and editorEvent().
QList<EmployesTableDelegate::Button> EmployesTableDelegate::buttons() const {
    QList<Button> out;
    if (!state_.canEdit()) return out;
    out << Button::edit;
    if (state_.canDelete()) out << Button::remove;
    return out;
}

QSize EmployesTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight);
}

void EmployesTableDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    p->save();
    const QRect r = option.rect;
    const auto* model = qobject_cast<const QueryListModel*>(index.model());
    // With a model of another class the id stays empty and the row is still painted.
    const QString id = model ? model->document(index.row()).id() : QString();
    // The shade goes down first, then the hover tint and the rule, because a later fill of the
    // whole row would cover them.
    p->fillRect(r, PosTableUi::rowShade(id));
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, PosTableUi::hoverTint);
    p->setPen(PosTableUi::rule);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    const bool actions = state_.canEdit();
    const QList<QRect> cells = PosTableUi::tableColumns(r, flexes(actions));
    const QString name = index.data(Qt::DisplayRole).toString();
    PosTableUi::paintNameWithAvatar(*p, cells[etdName], name, [&](QPainter& painter, const QRect& circle) {
        EmployerRowAvatar::paint(painter, circle, index, option, images_, [&name](QPainter& q, const QRect& c) {
            PosTableUi::paintInitialsAvatar(q, c, name);
        });
    });
    const QFont cellFont = Theme::font(13, 500);
    const QString poste = etdPosteText(index);
    // A lone dash in place of a position leaves the cell blank.
    PosTableUi::paintElided(*p, cells[etdPoste], poste == QStringLiteral("—") ? QString() : poste, PosTableUi::cellText, cellFont);
    const QString sub = index.data(QueryListModel::SubtitleRole).toString();
    // Everything after the first separator is kept, so "A · B · C" gives "B · C" here; without a
    // separator the cell is empty.
    PosTableUi::paintElided(*p, cells[etdDepartement], sub.section(QStringLiteral(" · "), 1), PosTableUi::cellText, cellFont);
    PosTableUi::paintElided(*p, cells[etdSalaire], index.data(QueryListModel::DetailRole).toString(), PosTableUi::moneyText,
                            Theme::font(13, 600), Qt::AlignRight | Qt::AlignVCenter);
    PosTableUi::paintStatusBadge(*p, cells[etdStatus], index.data(QueryListModel::BadgeRole).toString(),
                                 index.data(QueryListModel::BadgeColorRole).value<QColor>(), Qt::AlignCenter);
    if (actions) {
        const QList<Button> b = buttons();
        const QList<QRect> squares = PosTableUi::actionRowRects(cells[etdActions], int(b.size()));
        for (int i = 0; i < b.size(); ++i) {
            const bool edit = b[i] == Button::edit;
            PosTableUi::paintActionIconButton(*p, squares[i], edit ? PosTableUi::editColor() : PosTableUi::deleteColor(),
                                              edit ? QStringLiteral("edit") : QStringLiteral("delete"), false);
        }
    }
    p->restore();
}

bool EmployesTableDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Presses, moves and other buttons are left unhandled; only a left release acts.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    const bool actions = state_.canEdit();
    if (actions) {
        const QList<QRect> cells = PosTableUi::tableColumns(option.rect, flexes(true));
        const QList<Button> b = buttons();
        const QList<QRect> squares = PosTableUi::actionRowRects(cells[etdActions], int(b.size()));
        for (int i = 0; i < b.size(); ++i)
            if (squares[i].contains(me->position().toPoint())) {
                // Returning here keeps a button click from also counting as a tap on the row.
                emit buttonTapped(index.row(), b[i]);
                return true;
            }
    }
    // Any other spot opens the row, including the space around the buttons in the actions column.
    emit tapped(index.row());
    return true;
}
