#pragma once

#include <QStyledItemDelegate>

class BulletinsPageState;

// The payslips table's rows, painted from the page's list model: the employee with the initials'
// avatar, the period, the net, the status badge and the actions the user holds (validate on a
// draft, the PDF always, delete).
class BulletinsTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 60;
    static constexpr int minimumWidth = 1000;
    enum class Button { validate, pdf, remove, toDraft };

    explicit BulletinsTableDelegate(BulletinsPageState& state, QObject* parent = nullptr);

    static QStringList headerKeys();
    static QList<int> flexes();
    static QList<Qt::Alignment> aligns();
    // The row's buttons, in their order.
    QList<Button> buttons(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;

signals:
    void buttonTapped(int row, BulletinsTableDelegate::Button button);

private:
    BulletinsPageState& state_;
};
