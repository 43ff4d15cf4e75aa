/*
 * Draws each row of a list as a card and turns clicks on its painted buttons into a signal. The
 * buttons are not widgets: actionRects() works out their squares from the cell's rectangle, and
 * painting, clicks and tooltips all use it, so what is drawn and what reacts stay in agreement.
 * The delegate changes no data; it emits the row and the action and leaves the rest to the
 * receiver.
 */
#include "expenses/ui/type_mouvement_cash_card_delegate.h"

#include "foundation/app_translations.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

namespace {
constexpr int kPadding = 12;
constexpr int kIconBox = 40;

// A long name takes a second line, cut short only past it.
void paintName(QPainter& p, const QRect& r, const QString& name) {
    // QTextLayout only finds where the first line breaks. The lines are drawn by hand because the
    // second has to be elided.
    const QFontMetrics fm(p.font());
    QStringList lines;
    QTextLayout layout(name, p.font());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < 2; line = layout.createLine()) {
        line.setLineWidth(r.width());
        // The second line runs to the end of the name, so that what does not fit is elided.
        const int length = lines.isEmpty() ? line.textLength() : int(name.size()) - line.textStart();
        lines << name.mid(line.textStart(), length).trimmed();
    }
    layout.endLayout();
    if (lines.size() == 2) lines[1] = fm.elidedText(lines[1], Qt::ElideRight, r.width());
    int y = r.center().y() - int(lines.size()) * fm.height() / 2;
    for (const QString& l : lines) {
        p.drawText(QRect(r.left(), y, r.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, l);
        y += fm.height();
    }
}
}  // namespace

TypeMouvementCashCardDelegate::TypeMouvementCashCardDelegate(bool canEdit, bool canDelete, QObject* parent)
    : QStyledItemDelegate(parent), canEdit_(canEdit), canDelete_(canDelete) {}

QSize TypeMouvementCashCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), kCardHeight);
}

QRect TypeMouvementCashCardDelegate::cardRect(const QRect& cell) { return cell.adjusted(kGap, kGap, -kGap, -kGap); }

// For a cell 300 wide starting at 0, the card ends at 293 and the padding brings that to 281.
// Delete then covers 257 to 281 and edit 224 to 248, eight pixels apart. Without the right to
// delete, edit takes the place at the edge. The + 1 is there because QRect::right() is the last
// pixel inside.
QList<std::pair<TypeMouvementCashCardDelegate::Action, QRect>> TypeMouvementCashCardDelegate::actionRects(const QRect& cell) const {
    QList<std::pair<Action, QRect>> out;
    const QRect card = cardRect(cell);
    int right = card.right() - kPadding;
    const int top = card.center().y() - kActionSide / 2;
    // Right to left: delete at the edge, edit before it.
    if (canDelete_) {
        out.prepend({Action::remove, QRect(right - kActionSide + 1, top, kActionSide, kActionSide)});
        right -= kActionSide + 8;
    }
    if (canEdit_) out.prepend({Action::edit, QRect(right - kActionSide + 1, top, kActionSide, kActionSide)});
    return out;
}

// The squares do not overlap, so at most one can match; the rest of the card gives nullopt.
std::optional<TypeMouvementCashCardDelegate::Action> TypeMouvementCashCardDelegate::actionAt(const QRect& cell,
                                                                                            const QPoint& pos) const {
    for (const auto& [action, rect] : actionRects(cell))
        if (rect.contains(pos)) return action;
    return std::nullopt;
}

void TypeMouvementCashCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    // The view uses the same painter for the other cells, so the pen, brush, font and hints set
    // here are undone by restore().
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state & QStyle::State_MouseOver;
    // The option tells that the cell is hovered but not where, so the cursor is asked. This maps
    // to the view while cells are in viewport coordinates; the two match for a view without a
    // frame.
    const QPoint mouse = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    const QRectF card = QRectF(cardRect(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5);
    const int radius = Theme::tokens().radii.large;
    p.setPen(QPen(Theme::alpha(Theme::border, 0.9), 1));
    p.setBrush(hovered ? Theme::surfaceHover : Theme::surface);
    p.drawRoundedRect(card, radius, radius);

    const QRect inner = card.toRect().adjusted(kPadding, 0, -kPadding, 0);
    const QRect iconBox(inner.left(), inner.center().y() - kIconBox / 2, kIconBox, kIconBox);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(Theme::brand, 0.1));
    p.drawRoundedRect(iconBox, 10, 10);
    QFont glyphFont(Theme::iconFamily());
    glyphFont.setPixelSize(22);
    p.setFont(glyphFont);
    p.setPen(Theme::brand);
    p.drawText(iconBox, Qt::AlignCenter, Icons::glyph(QStringLiteral("category")));

    const QList<std::pair<Action, QRect>> actions = actionRects(option.rect);
    const int textRight = actions.isEmpty() ? inner.right() : actions.first().second.left() - 10;
    // The name ends 10 pixels before the first button, or at the padding when there is none. qMax
    // keeps the width from going negative in a very narrow cell.
    const QRect text(iconBox.right() + 12, inner.top(), qMax(0, textRight - iconBox.right() - 12), inner.height());
    p.setFont(Theme::font(Theme::tokens().type.body, 700));
    p.setPen(Theme::darkText);
    paintName(p, text, index.data(Qt::DisplayRole).toString());
    for (const auto& [action, rect] : actions) {
        const bool edit = action == Action::edit;
        PosTableUi::paintActionIconButton(p, rect, edit ? PosTableUi::editColor() : PosTableUi::deleteColor(),
                                          edit ? QStringLiteral("edit") : QStringLiteral("delete"),
                                          hovered && rect.contains(mouse));
    }
    p.restore();
}

// Only a left release on a square counts and is reported as handled; false leaves other events to
// the view.
bool TypeMouvementCashCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    const auto action = actionAt(option.rect, me->position().toPoint());
    if (!action) return false;
    emit actionTapped(index.row(), *action);
    return true;
}

bool TypeMouvementCashCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                              const QModelIndex&) {
    if (const auto action = actionAt(option.rect, event->pos())) {
        QToolTip::showText(event->globalPos(),
                           AppTranslations::tr(*action == Action::edit ? QStringLiteral("edit") : QStringLiteral("delete")), view);
        return true;
    }
    // Removes a button's tooltip once help is asked for elsewhere on the card.
    QToolTip::hideText();
    return false;
}
