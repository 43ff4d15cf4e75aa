#pragma once

#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

class QListView;
class QStackedLayout;
class QueryListModel;

// The users page's table: a header and painted rows over the users model (no widget per row),
// at least 1,000 pixels wide and scrolled sideways on a narrower page.
namespace UsersTable {

enum class Action { Reset, Edit, Delete };
inline constexpr int kMinWidth = 1000;
inline constexpr int kRowHeight = 60;

struct Columns {
    bool commission = false;
    bool manage = false;  // edit and delete shown
};
// The cells of a row or of the header: Nom 3, Rôle 2, Téléphone 3, ID 2, Statut 2,
// Commission 2 (with the shop's flag), Actions 2.
QList<QRect> cells(const QRect& row, const Columns& columns);
QList<Action> actions(const Columns& columns);

}  // namespace UsersTable

class UsersTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    UsersTableDelegate(UsersTable::Columns columns, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // The button under a point of a row, if any.
    std::optional<UsersTable::Action> actionAt(const QRect& row, const QPoint& pos) const;

signals:
    void rowTapped(int row);
    void actionTapped(int row, UsersTable::Action action);

private:
    UsersTable::Columns columns_;
};

// The white card holding the header and the list; tapping gives the row or the action.
class UsersTableView : public QWidget {
    Q_OBJECT
public:
    UsersTableView(QueryListModel* model, UsersTable::Columns columns, QWidget* parent = nullptr);
    QListView* list() const { return list_; }
    UsersTableDelegate* delegate() const { return delegate_; }

signals:
    void rowTapped(int row);
    void actionTapped(int row, UsersTable::Action action);

private:
    void updateState();
    QueryListModel* model_;
    QListView* list_;
    UsersTableDelegate* delegate_;
    QStackedLayout* stack_;
    QWidget* empty_;
    QWidget* error_;
};
