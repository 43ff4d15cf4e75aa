#pragma once

#include <QStyledItemDelegate>

#include <functional>

class ProduitImageLoader;

// The time entries' table rows, painted from the page's list model: the employee with his
// avatar, the day with the entry and exit times, the hours, and the status badge ("validated";
// "validate" for a manager, which validates when tapped; else "pending"). Rows do not react to
// taps otherwise.
class PointagesTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 56;
    static constexpr int minimumWidth = 1050;

    PointagesTableDelegate(ProduitImageLoader* images, std::function<bool()> mayManage, QObject* parent = nullptr);

    // "employee", "date", "hours_worked_short", "status", and their flexes and alignments.
    static QStringList headerKeys();
    static QList<int> flexes();
    static QList<Qt::Alignment> alignments();
    // Where the status badge of a row is drawn.
    static QRect statusRect(const QRect& row, const QString& text);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;

signals:
    void validateTapped(int row);

private:
    ProduitImageLoader* images_;
    std::function<bool()> mayManage_;
};
