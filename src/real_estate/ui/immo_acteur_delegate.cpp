/*
 * Paints the people of the property module, such as owners and tenants, as contact cards or table
 * rows, with the action buttons the list owner allows for the row. A callback given at
 * construction returns those actions by row number. actionRects turns them into pairs of action
 * and rectangle, which painting and the tooltips both use, so a tooltip appears exactly over the
 * button drawn. The card's height depends on how many contact texts are filled in, and sizeHint
 * and paintCard must skip the same empty ones.
 */
#include "real_estate/ui/immo_acteur_delegate.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "real_estate/immo_acteurs_state.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {
constexpr int iadCardMargin = 6;
constexpr int iadPad = 14;
constexpr int iadAvatar = 44;
constexpr int iadButton = 34;
constexpr int iadLine = 22;

// sizeHint uses only the count. The roles and the test for emptiness must stay those of the loop
// in paintCard, or the card's height no longer fits its lines.
QStringList iadLines(const QModelIndex& index) {
    QStringList out;
    for (int role : {ImmoActeursState::TelephoneRole, ImmoActeursState::EmailRole, ImmoActeursState::AdresseRole}) {
        const QString t = index.data(role).toString();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

QString iadLineIcon(int role) {
    switch (role) {
    case ImmoActeursState::TelephoneRole: return QStringLiteral("phone");
    case ImmoActeursState::EmailRole: return QStringLiteral("email");
    default: return QStringLiteral("place");
    }
}

TypeActeur iadType(const QModelIndex& index) { return TypeActeur(index.data(ImmoActeursState::TypeRole).toInt()); }

// Trims top and bottom only. Painting and actionRects both start from this rectangle, so the
// buttons stay inside the drawn card.
QRect iadCard(const QRect& cell) { return cell.adjusted(0, iadCardMargin, 0, -iadCardMargin); }

// The switches over Action have no default, so a compiler that warns of unhandled enumerators
// points here when one is added. The return after the switch answers for a value outside the enum.
QString iadTooltip(ImmoActeurDelegate::Action a) {
    switch (a) {
    case ImmoActeurDelegate::Action::edit: return AppTranslations::tr(QStringLiteral("immo_modifier"));
    case ImmoActeurDelegate::Action::remove: return AppTranslations::tr(QStringLiteral("immo_delete"));
    case ImmoActeurDelegate::Action::exporter: return AppTranslations::tr(QStringLiteral("immo_gdpr_export"));
    case ImmoActeurDelegate::Action::anonymise: return AppTranslations::tr(QStringLiteral("immo_gdpr_anonymize"));
    }
    return {};
}

QString iadActionIcon(ImmoActeurDelegate::Action a) {
    switch (a) {
    case ImmoActeurDelegate::Action::edit: return QStringLiteral("edit");
    case ImmoActeurDelegate::Action::remove: return QStringLiteral("delete");
    case ImmoActeurDelegate::Action::exporter: return QStringLiteral("file_download");
    case ImmoActeurDelegate::Action::anonymise: return QStringLiteral("person_off");
    }
    return {};
}

QColor iadActionColour(ImmoActeurDelegate::Action a) {
    switch (a) {
    case ImmoActeurDelegate::Action::edit: return PosTableUi::editColor();
    case ImmoActeurDelegate::Action::remove: return PosTableUi::deleteColor();
    case ImmoActeurDelegate::Action::exporter: return Theme::figureColours().notice;
    case ImmoActeurDelegate::Action::anonymise: return Theme::figureColours().lowRate;
    }
    return Theme::slate;
}
}  // namespace

// The callback may be left empty, in which case no row has buttons.
ImmoActeurDelegate::ImmoActeurDelegate(bool table, ActionsOf actionsOf, QObject* parent)
    : QStyledItemDelegate(parent), table_(table), actionsOf_(std::move(actionsOf)) {}

// The order is relied on elsewhere: actionRects takes the last column for the buttons, and
// paintRow fills the first five by index.
QList<ListPageViews::TableColumn> ImmoActeurDelegate::columns() {
    return {{T("name"), 3},   {T("type"), 2},    {T("phone"), 2},
            {T("email"), 2}, {T("address"), 3}, {T("actions"), 2, Qt::AlignHCenter}};
}

// The model hands the kind over as a plain integer, so a value outside the enum can arrive; it
// gets the tenant's colour here and the tenant's icon in kindIcon.
QColor ImmoActeurDelegate::kindColour(TypeActeur type) {
    switch (type) {
    case TypeActeur::proprietaire: return Theme::figureColours().notice;
    case TypeActeur::locataire: return Theme::figureColours().goodRate;
    case TypeActeur::gestionnaire: return Theme::figureColours().lowRate;
    }
    return Theme::figureColours().goodRate;
}

QString ImmoActeurDelegate::kindIcon(TypeActeur type) {
    switch (type) {
    case TypeActeur::proprietaire: return QStringLiteral("vpn_key");
    case TypeActeur::locataire: return QStringLiteral("person");
    case TypeActeur::gestionnaire: return QStringLiteral("manage_accounts");
    }
    return QStringLiteral("person");
}

// Keeps the callback's order from left to right in both layouts. The cell is the item's whole
// rectangle, margins included, and the result is empty when the row has no actions.
QList<QPair<ImmoActeurDelegate::Action, QRect>> ImmoActeurDelegate::actionRects(const QRect& cell, int row) const {
    const QList<Action> actions = actionsOf_ ? actionsOf_(row) : QList<Action>();
    QList<QPair<Action, QRect>> out;
    if (actions.isEmpty()) return out;
    if (table_) {
        QList<int> flexes;
        for (const auto& c : columns()) flexes << c.flex;
        const QRect last = PosTableUi::tableColumns(cell, flexes).constLast();
        const QList<QRect> squares = PosTableUi::actionRowRects(last, int(actions.size()));
        // Stops at the shorter of the two lists, so an action without a square is left out.
        for (int i = 0; i < actions.size() && i < squares.size(); ++i) out << qMakePair(actions[i], squares[i]);
        return out;
    }
    const QRect card = iadCard(cell);
    int right = card.right() - iadPad + 1;
    // Placed from the right edge backwards, prepending to keep the order. For a card whose right()
    // is 299, two buttons start at 252 and 212, with 6 between them. The first entry is thus the
    // leftmost, which paintCard uses to end the name.
    for (int i = int(actions.size()) - 1; i >= 0; --i) {
        out.prepend(qMakePair(actions[i], QRect(right - iadButton, card.top() + iadPad, iadButton, iadButton)));
        right -= iadButton + 6;
    }
    return out;
}

// A card without contact texts is 14 + 44 + 14 + 12 = 84 high. Three lines add 8 + 3 * 22 = 74,
// making 158.
QSize ImmoActeurDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (table_) return QSize(option.rect.width(), kTableRowHeight);
    const int lines = int(iadLines(index).size());
    const int h = iadPad + iadAvatar + (lines ? 8 + lines * iadLine : 0) + iadPad;
    return QSize(option.rect.width(), h + 2 * iadCardMargin);
}

void ImmoActeurDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (table_)
        paintRow(*painter, option, index);
    else
        paintCard(*painter, option, index);
    painter->restore();
}

// The upper band holds the avatar, with the name and kind badge beside it and the buttons at the
// right; the contact lines follow underneath at the card's full inner width.
void ImmoActeurDelegate::paintCard(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect card = iadCard(option.rect);
    QPainterPath path;
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(path, Theme::surface);
    p.setPen(QPen(Theme::border, 1));
    p.drawPath(path);

    const TypeActeur type = iadType(index);
    const QColor kind = kindColour(type);
    const QRect avatar(card.left() + iadPad, card.top() + iadPad, iadAvatar, iadAvatar);
    QPainterPath a;
    a.addRoundedRect(QRectF(avatar), 10, 10);
    p.fillPath(a, Theme::alpha(kind, 0.12));
    p.drawPixmap(avatar.center() - QPoint(11, 11), Icons::icon(kindIcon(type), kind, 22).pixmap(22, 22));

    const auto actions = actionRects(option.rect, index.row());
    const int textLeft = avatar.right() + 12;
    // The name and badge stop 8 before the leftmost button, or at the padding when there is none.
    const int textRight = (actions.isEmpty() ? card.right() - iadPad : actions.first().second.left() - 8);
    // A narrow card with several buttons can leave less than nothing for the text, so the width is
    // held at 0.
    const QRect nameRect(textLeft, avatar.top(), std::max(0, textRight - textLeft), 22);
    PosTableUi::paintElided(p, nameRect, index.data(Qt::DisplayRole).toString(), Theme::darkText, Theme::font(15, 700));
    PosTableUi::paintStatusBadge(p, QRect(textLeft, avatar.top() + 24, std::max(0, textRight - textLeft), 20),
                                 index.data(QueryListModel::BadgeRole).toString(), kind);
    // Read at paint time, so a button's highlight changes only when the item is repainted. Without
    // a widget the point (-1, -1) stands for a cursor over no button.
    const QPoint cursor = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    for (const auto& [action, square] : actions)
        PosTableUi::paintActionIconButton(p, square, iadActionColour(action), iadActionIcon(action), square.contains(cursor));

    // The same gap of 8 that sizeHint counts.
    int y = avatar.bottom() + 1 + 8;
    for (int role : {ImmoActeursState::TelephoneRole, ImmoActeursState::EmailRole, ImmoActeursState::AdresseRole}) {
        const QString t = index.data(role).toString();
        // Skipped before y moves on, so the lines close up: without a phone number, the email
        // takes the first line.
        if (t.isEmpty()) continue;
        // 3 down centres the 16 high icon in the 22 high line.
        p.drawPixmap(QPoint(card.left() + iadPad, y + 3), Icons::icon(iadLineIcon(role), Theme::slate, 16).pixmap(16, 16));
        PosTableUi::paintElided(p, QRect(card.left() + iadPad + 24, y, card.width() - 2 * iadPad - 24, iadLine), t, Theme::slate,
                                Theme::font(13, 500));
        y += iadLine;
    }
}

// Draws in layers: the row's shade, the hover tint over it, the rule along the bottom, then the
// cells.
void ImmoActeurDelegate::paintRow(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect r = option.rect;
    p.fillRect(r, PosTableUi::rowShade(index.data(QueryListModel::IdRole).toString()));
    if (option.state & QStyle::State_MouseOver) p.fillRect(r, PosTableUi::hoverTint);
    p.setPen(PosTableUi::rule);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    QList<int> flexes;
    for (const auto& c : columns()) flexes << c.flex;
    const QList<QRect> cells = PosTableUi::tableColumns(r, flexes);
    PosTableUi::paintElided(p, cells[0], index.data(Qt::DisplayRole).toString(), Theme::darkText, Theme::font(13, 600));
    PosTableUi::paintStatusBadge(p, cells[1], index.data(QueryListModel::BadgeRole).toString(), kindColour(iadType(index)));
    const QFont cellFont = Theme::font(13, 500);
    // In the order of columns 2 to 4: phone, email, address. Changing the order in columns() means
    // changing it here too.
    const int roles[] = {ImmoActeursState::TelephoneRole, ImmoActeursState::EmailRole, ImmoActeursState::AdresseRole};
    for (int i = 0; i < 3; ++i) {
        const QRect cell = cells[2 + i];
        // The text is broken for this cell's width with the font it is drawn in; another font
        // would make the breaks wrong.
        const QStringList lines = PosTableUi::twoLines(QFontMetrics(cellFont), index.data(roles[i]).toString(), cell.width());
        p.setFont(cellFont);
        p.setPen(PosTableUi::cellText);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, lines.join(QLatin1Char('\n')));
    }
    const QPoint cursor = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    for (const auto& [action, square] : actionRects(r, index.row()))
        PosTableUi::paintActionIconButton(p, square, iadActionColour(action), iadActionIcon(action), square.contains(cursor));
}

// Shows the action's name when the pointer rests on a button and returns true to mark the event
// handled. Elsewhere the base class takes over, so the item's own tooltip, if the model gives one,
// still works.
bool ImmoActeurDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event && event->type() == QEvent::ToolTip)
        for (const auto& [action, square] : actionRects(option.rect, index.row()))
            if (square.contains(event->pos())) {
                QToolTip::showText(event->globalPos(), iadTooltip(action), view);
                return true;
            }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
