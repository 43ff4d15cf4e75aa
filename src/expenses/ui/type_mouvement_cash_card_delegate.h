#pragma once

#include <QStyledItemDelegate>

#include <optional>

// A shop's expense type as a painted card of its grid: the icon, the name, and the edit and
// delete buttons the user's rights allow.
class TypeMouvementCashCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Action { edit, remove };
    static constexpr int kCardHeight = 76;
    static constexpr int kActionSide = 25;
    static constexpr int kGap = 6;  // around each card, inside its cell

    TypeMouvementCashCardDelegate(bool canEdit, bool canDelete, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Within a cell, the card and its action squares (edit first).
    static QRect cardRect(const QRect& cell);
    QList<std::pair<Action, QRect>> actionRects(const QRect& cell) const;
    std::optional<Action> actionAt(const QRect& cell, const QPoint& pos) const;

signals:
    void actionTapped(int row, TypeMouvementCashCardDelegate::Action action);

private:
    bool canEdit_;
    bool canDelete_;
};
