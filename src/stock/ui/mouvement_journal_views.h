#pragma once

#include "stock/mouvement.h"
#include "stock/mouvement_journal.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

class ProduitImageLoader;
class QListView;
class QStackedLayout;

// The painted pieces of the movement journal: table rows, cards, the figures strip and the
// detail panel of one movement.
namespace MouvementJournalViews {

inline constexpr int kTableMinWidth = 1300;

// A table row: date 2, shop 3, type 3, note 3, articles 5; as tall as its articles cell.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static QList<QRect> cells(const QRect& row);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A card: the type's icon tile, then date, type and shop; thicker frame when selected.
class CardDelegate : public QStyledItemDelegate {
public:
    explicit CardDelegate(bool compact, QObject* parent = nullptr) : QStyledItemDelegate(parent), compact_(compact) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool compact_;
};

// The header and the rows in one frame, at least kTableMinWidth wide, scrolled sideways.
QWidget* table(QListView* list);
QListView* listView(const QString& name);

// Four figure cards; a spinner while loading; nothing after a failure.
QWidget* statsStrip(const std::optional<MouvementJournal::Stats>& stats, bool loading, bool compact);

// The note with the print button, then each line with its picture, name, stock before and
// quantity, between dotted rules.
QWidget* detailPanel(const Mouvement& m, ProduitImageLoader& images, std::function<void()> onPrint);

}  // namespace MouvementJournalViews
