#pragma once

#include <QStyledItemDelegate>

class EmployesPageState;
class ProduitImageLoader;

// The employees table's rows, painted from the page's list model (no widget per row): the name
// with its avatar (the photo through the loader, the initials while it loads and without one), the position, the department, the base salary, the status badge and, for a
// user who may change employees, the edit and delete buttons he holds the rights for.
class EmployesTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 60;
    static constexpr int minimumWidth = 1000;
    enum class Button { edit, remove };

    // images: where the photos are fetched; none shows the initials only.
    EmployesTableDelegate(EmployesPageState& state, ProduitImageLoader* images, QObject* parent = nullptr);

    // The columns' header keys and flexes; "actions" only with the right to change employees.
    static QStringList headerKeys(bool actions);
    static QList<int> flexes(bool actions);
    QList<Button> buttons() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;

signals:
    void tapped(int row);
    void buttonTapped(int row, EmployesTableDelegate::Button button);

private:
    EmployesPageState& state_;
    ProduitImageLoader* images_;
};
