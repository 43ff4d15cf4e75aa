/*
 * Shows the page's categories in one QListView whose delegate paints each item and works out what
 * a click on it means. The view picks cards or table when it is built and wires the delegate to
 * the list model of CategoriePageState. Mouse events become tapped(row, hit), which the view
 * passes on; selection and counts are read from the state at paint time, so their change signals
 * repaint the viewport. On resize the view tells the model how many rows it can show.
 */
#include "categories/ui/categorie_list_view.h"

#include "foundation/app_translations.h"
#include "ui/list_page_views.h"
#include "ui/theme.h"

#include <QCursor>
#include <QHelpEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

namespace P = CategorieListPaint;

namespace {
// The table wins over compact. sizeHint() and resizeEvent() both use this height, so the number of
// rows asked for agrees with the rows laid out.
int itemHeight(const CategoriePageState& state, bool table) {
    return table ? P::kRowHeight : state.isCompact() ? P::kCompactCardHeight : P::kCardHeight;
}

// Splits its width with the same column flexes as the rows, so the columns line up as long as
// header and list are equally wide.
class TableHeader : public QWidget {
public:
    TableHeader() { setFixedHeight(P::kHeaderHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        P::tableHeader(p, rect());
    }
};
}  // namespace

CategorieListDelegate::CategorieListDelegate(CategoriePageState& state, bool table, QListView* list)
    : QStyledItemDelegate(list), state_(state), table_(table), list_(list) {}

P::Look CategorieListDelegate::look(const QStyleOptionViewItem& option, const Categorie& c) const {
    P::Look l;
    l.compact = state_.isCompact();
    l.selected = state_.selected() && state_.selected()->id == c.id;
    // The right to add also covers editing; there is no separate one here.
    l.mayEdit = state_.mayAdd();
    l.mayDelete = state_.mayDelete();
    l.hovered = option.state & QStyle::State_MouseOver;
    // Mapped to the viewport, the coordinate system of option.rect, so the hovered button can be
    // found from the button rectangles.
    l.mouse = list_->viewport()->mapFromGlobal(QCursor::pos());
    l.countText = CategoriePageState::countText(state_.produitCount(c.id));
    // The callback may run after the view is gone, for instance after a switch from cards to
    // table; the guarded pointer then makes it do nothing.
    QPointer<QWidget> viewport = list_->viewport();
    l.onPictureReady = [viewport] {
        if (viewport) viewport->update();
    };
    l.images = &state_.sources().images;
    return l;
}

// Fills just the fields that decide the geometry. They must be set as in look(), or clicks would
// miss the painted squares.
P::Buttons CategorieListDelegate::buttonsOf(const QRect& itemRect) const {
    P::Look l;
    l.compact = state_.isCompact();
    l.mayEdit = state_.mayAdd();
    l.mayDelete = state_.mayDelete();
    return table_ ? P::rowButtons(itemRect, l) : P::cardButtons(itemRect, l);
}

void CategorieListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<Categorie> c = state_.categorieAt(index.row());
    if (!c) return;
    const P::Look l = look(option, *c);
    if (table_) P::tableRow(*painter, option.rect, *c, l);
    else P::card(*painter, option.rect, *c, l);
}

QSize CategorieListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {list_->viewport()->width(), itemHeight(state_, table_)};
}

bool CategorieListDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // A right click acts on the press; a left click waits for its release.
            emit tapped(index.row(), P::Hit::actions);
            return true;
        }
        if (me->button() == Qt::LeftButton) {
            pressedRow_ = index.row();
            pressedAt_ = me->timestamp();
        }
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    P::Hit hit = P::hitAt(buttonsOf(option.rect), me->position().toPoint());
    // A hold counts when press and release are on the same row at least 500 ms apart: pressed at
    // 1000, a release at 1500 is a hold and one at 1499 a tap. It is noticed on release, not while
    // the finger is still down.
    const bool held = pressedRow_ == index.row() && me->timestamp() >= pressedAt_ + kLongPressMs;
    pressedRow_ = -1;
    // A button under the pointer wins over the hold, so a slow click on edit still edits.
    if (held && hit == P::Hit::none) hit = P::Hit::actions;
    emit tapped(index.row(), hit);
    return true;
}

bool CategorieListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                      const QModelIndex&) {
    const P::Hit hit = P::hitAt(buttonsOf(option.rect), event->pos());
    if (hit == P::Hit::none) {
        // Takes away the tip of a button the pointer has just left.
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(event->globalPos(), ::tr(hit == P::Hit::edit ? QStringLiteral("edit") : QStringLiteral("delete")), view);
    return true;
}

// Cards or table is fixed here for the life of the view; to change it, build another view, as
// CategoriePage::rebuildView() does.
CategorieListView::CategorieListView(CategoriePageState& state, QWidget* parent)
    : QWidget(parent), state_(state), table_(state.showTable()) {
    setObjectName(QStringLiteral("categorieListView"));
    list_ = ListPageViews::plainList(table_ ? QStringLiteral("categoriesTable") : QStringLiteral("categoriesCards"), true);
    delegate_ = new CategorieListDelegate(state_, table_, list_);
    list_->setItemDelegate(delegate_);
    list_->setModel(state_.list());
    connect(delegate_, &CategorieListDelegate::tapped, this, &CategorieListView::tapped);
    connect(&state_, &CategoriePageState::countsChanged, list_->viewport(), qOverload<>(&QWidget::update));
    connect(&state_, &CategoriePageState::selectionChanged, list_->viewport(), qOverload<>(&QWidget::update));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (!table_) {
        outer->addWidget(list_);
        return;
    }
    sideways_ = ListPageViews::tableCard(QStringLiteral("categoriesTableScroll"), P::kTableMinWidth, new TableHeader, list_,
                                         QStringLiteral("categoriesTableCard"));
    outer->addWidget(sideways_);
}

// A 600 px view of 128 px cards asks for 600 / 128 + 1 = 5 rows. A height of 0 is skipped, so a
// view not yet laid out asks for nothing.
void CategorieListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The rows that fill the view and one more: fewer shown reads the next page.
    if (height() > 0) state_.list()->setWantedRows(height() / itemHeight(state_, table_) + 1);
}
