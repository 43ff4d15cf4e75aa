#pragma once

#include <QStyledItemDelegate>

#include <optional>

class QWidget;

// A movement as one table row, painted (the table's painted half): date, reference, amount in
// the kind's colour, type, description, user, and for those who may, the edit and cancel
// buttons. The header is built with the table's widget half in the same columns.
class DepenseRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Action { edit, cancel };
    static constexpr int kRowHeight = 52;

    explicit DepenseRowDelegate(QObject* parent = nullptr);

    static QList<QRect> cells(const QRect& row);
    static QWidget* header();
    // The buttons of a row that offers them; the list's owner handles a tap on them.
    static QList<std::pair<Action, QRect>> actionRects(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
