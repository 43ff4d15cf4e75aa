/*
 * Paints the users table and turns mouse events on it into row and action signals. Header, row
 * painting and hit testing take their columns from cells() with the same Columns value, which
 * keeps titles, texts and buttons aligned. The delegate emits a tap with its row number and the
 * view passes it on unchanged. The view also listens to the model to choose between the list, the
 * empty notice and the error text.
 */
#include "users/ui/users_table_view.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "users/users_page_state.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QCursor>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include "ui/clear_scroll.h"

namespace UsersTable {

namespace {
constexpr int kSidePadding = 16;

QString tooltipOf(Action a) {
    switch (a) {
    case Action::Reset: return QStringLiteral("Réinitialiser le mot de passe");
    case Action::Edit: return AppTranslations::tr(QStringLiteral("edit"));
    case Action::Delete: return AppTranslations::tr(QStringLiteral("delete"));
    }
    // Reached only by a value outside the three cases, which gets an empty tooltip.
    return {};
}
QString iconOf(Action a) {
    return a == Action::Reset ? QStringLiteral("lock_reset") : a == Action::Edit ? QStringLiteral("edit") : QStringLiteral("delete");
}
QColor colorOf(Action a) {
    return a == Action::Reset ? Theme::orange : a == Action::Edit ? PosTableUi::editColor() : PosTableUi::deleteColor();
}

// The header's titles in capitals, in the rows' columns.
class Header : public QWidget {
public:
    explicit Header(Columns c, QWidget* parent = nullptr) : QWidget(parent), columns_(c) { setFixedHeight(48); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Theme::paleField);
        p.setFont(Theme::font(12, 800));
        p.setPen(Theme::slate);
        QStringList titles = {QStringLiteral("Nom"), QStringLiteral("Rôle"), QStringLiteral("Téléphone"),
                              QStringLiteral("ID Utilisateur"), QStringLiteral("Statut")};
        // Titles are matched to cells by index, so the optional title must be inserted under the
        // same flag and at the same place as the weight in cells(): 7 titles and 7 cells with
        // commission, 6 of each without.
        if (columns_.commission) titles << QStringLiteral("Commission (%)");
        titles << QStringLiteral("Actions");
        const QList<QRect> r = cells(rect(), columns_);
        for (int i = 0; i < titles.size(); ++i) {
            // Index 4 is Statut, so it and whatever follows are centred; the four text columns
            // before it stay left-aligned.
            const bool centred = i >= 4;
            p.drawText(r[i], (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, titles[i].toUpper());
        }
    }

private:
    Columns columns_;
};
}  // namespace

// The weights add up to 14, or 16 with commission, so Nom weighs 3 in 14 or 3 in 16. Actions is
// appended last in both cases, which lets painting and hit testing find it with last() instead of
// a fixed index.
QList<QRect> cells(const QRect& row, const Columns& c) {
    QList<int> weights = {3, 2, 3, 2, 2};
    if (c.commission) weights << 2;
    weights << 2;
    return PosTableUi::weightedCells(row, weights, kSidePadding);
}

// The order here is the order of the buttons in the cell. Reset is offered to everyone who sees
// the table, so a row has one button, or three when manage is set.
QList<Action> actions(const Columns& c) {
    QList<Action> out = {Action::Reset};
    if (c.manage) out << Action::Edit << Action::Delete;
    return out;
}

}  // namespace UsersTable

using namespace UsersTable;

UsersTableDelegate::UsersTableDelegate(Columns columns, QObject* parent) : QStyledItemDelegate(parent), columns_(columns) {}

QSize UsersTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), kRowHeight);
}

// Rebuilds the same squares that paint() draws, so a button reacts exactly where it is seen.
// Square i belongs to action i; a point outside the squares, even inside the Actions cell, gives
// no action.
std::optional<Action> UsersTableDelegate::actionAt(const QRect& row, const QPoint& pos) const {
    const QList<Action> acts = actions(columns_);
    const QList<QRect> squares = PosTableUi::actionRowRects(cells(row, columns_).last(), int(acts.size()));
    for (int i = 0; i < squares.size(); ++i)
        if (squares[i].contains(pos)) return acts[i];
    return std::nullopt;
}

void UsersTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    p.save();
    const bool hovered = option.state & QStyle::State_MouseOver;
    p.fillRect(option.rect, hovered ? Theme::pageBackground : QColor(Qt::white));
    p.setPen(Theme::divider);
    p.drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    const QList<QRect> r = cells(option.rect, columns_);
    PosTableUi::paintNameWithAvatar(p, r[0], index.data(Qt::DisplayRole).toString());
    p.setFont(Theme::font(14, 500));
    p.setPen(Theme::darkText);
    // Measures with the painter's current font, so the font must be set before the first call.
    // Text too wide for its cell ends in an ellipsis instead of running into the next column.
    const auto text = [&](const QRect& cell, int role, Qt::Alignment align = Qt::AlignLeft) {
        const QString t = index.data(role).toString();
        p.drawText(cell, align | Qt::AlignVCenter, QFontMetrics(p.font()).elidedText(t, Qt::ElideRight, cell.width()));
    };
    text(r[1], UsersPageState::RoleNameRole);
    text(r[2], UsersPageState::PhoneRole);
    text(r[3], UsersPageState::CodeRole);
    const bool active = index.data(UsersPageState::ActiveRole).toBool();
    PosTableUi::paintBadge(p, r[4], UsersPageState::activeText(active), active ? Theme::successGreen : Theme::errorRed);
    // Cell 5 is Commission only when the flag is set; otherwise it is already the Actions cell.
    if (columns_.commission) text(r[5], UsersPageState::CommissionRole, Qt::AlignHCenter);
    const QList<Action> acts = actions(columns_);
    const QList<QRect> squares = PosTableUi::actionRowRects(r.last(), int(acts.size()));
    // The style option carries no cursor position, so it is read globally and mapped into the
    // widget. Without a widget, (-1, -1) stands for a cursor over no button.
    const QPoint mouse = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    for (int i = 0; i < squares.size(); ++i)
        PosTableUi::paintActionIconButton(p, squares[i], colorOf(acts[i]), iconOf(acts[i]), hovered && squares[i].contains(mouse));
    p.restore();
}

// Acts on the left button's release only; other events return false and stay unhandled here. One
// release emits exactly one signal: on the Edit square it is actionTapped with Edit, and rowTapped
// is not sent as well.
bool UsersTableDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    if (const auto a = actionAt(option.rect, me->position().toPoint())) emit actionTapped(index.row(), *a);
    else emit rowTapped(index.row());
    return true;
}

// Tooltips belong to the painted squares, not to the row. Off the buttons, a tooltip still showing
// from an earlier one is hidden.
bool UsersTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex&) {
    if (const auto a = actionAt(option.rect, event->pos())) {
        QToolTip::showText(event->globalPos(), tooltipOf(*a), view);
        return true;
    }
    QToolTip::hideText();
    return false;
}

UsersTableView::UsersTableView(QueryListModel* model, Columns columns, QWidget* parent) : QWidget(parent), model_(model) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("usersTableScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // This outer area only scrolls sideways; the list inside scrolls its own rows, which keeps the
    // header in place above them.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto* card = new Card;
    // The resizable scroll area stretches the card to the page but not below this minimum: a
    // viewport of 700 pixels leaves 300 to scroll.
    card->setMinimumWidth(kMinWidth);
    auto* cl = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    // Keeps the content clear of the card's shadow, plus one pixel on each side so that the header
    // and rows do not paint over the card's edge.
    cl->setContentsMargins(sm.left() + 1, sm.top() + 1, sm.right() + 1, sm.bottom() + 1);
    cl->setSpacing(0);
    cl->addWidget(new Header(columns, card));
    auto* body = new QWidget(card);
    stack_ = new QStackedLayout(body);
    list_ = new QListView(body);
    list_->setObjectName(QStringLiteral("usersTable"));
    list_->setFrameShape(QFrame::NoFrame);
    // Holds because sizeHint() gives every row the same height, so the view need not measure each
    // one. A row of variable height would have to drop this.
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    delegate_ = new UsersTableDelegate(columns, list_);
    list_->setItemDelegate(delegate_);
    list_->setModel(model);
    connect(delegate_, &UsersTableDelegate::rowTapped, this, &UsersTableView::rowTapped);
    connect(delegate_, &UsersTableDelegate::actionTapped, this, &UsersTableView::actionTapped);
    stack_->addWidget(list_);
    empty_ = ModulePageUi::emptyState(QStringLiteral("group"), AppTranslations::tr(QStringLiteral("no_user")));
    stack_->addWidget(empty_);
    auto* err = new QLabel(QStringLiteral("Une erreur s'est produite"));
    err->setAlignment(Qt::AlignCenter);
    Theme::setLook(err, "error");
    error_ = err;
    stack_->addWidget(error_);
    cl->addWidget(body, 1);
    scroll->setWidget(card);

    // Each of these signals re-evaluates the stack, so an error text gives way as soon as the
    // model loads or its rows change.
    connect(model, &QueryListModel::loaded, this, &UsersTableView::updateState);
    connect(model, &QAbstractItemModel::rowsInserted, this, &UsersTableView::updateState);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &UsersTableView::updateState);
    connect(model, &QueryListModel::failed, this, [this] { stack_->setCurrentWidget(error_); });
    // The model may have loaded before this view was built, in which case no loaded signal is
    // coming to set the first state.
    updateState();
}

// The empty notice needs a finished load as well as zero rows. Until then the blank list is shown,
// so a slow load is not announced as having no users.
void UsersTableView::updateState() {
    stack_->setCurrentWidget(model_->isLoaded() && model_->rowCount() == 0 ? empty_ : static_cast<QWidget*>(list_));
}
