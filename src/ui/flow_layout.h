/*
 * Declares a layout whose height follows from the width it is given: heightForWidth runs the row
 * routine without moving anything, and setGeometry runs it for real. The size hint is just the
 * largest single item plus the margins, so the parent decides the width.
 */
#pragma once

#include <QLayout>
#include <QList>

// Lays its items out left to right, wrapping onto new rows (chips).
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int hSpacing = 8, int vSpacing = 8);
    ~FlowLayout() override;
    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    // value() gives null for an index outside the list, which is how callers of a QLayout find its
    // end.
    QLayoutItem* itemAt(int i) const override { return items_.value(i); }
    QLayoutItem* takeAt(int i) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return doLayout(QRect(0, 0, w, 0), true); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& r) override;

private:
    int doLayout(const QRect& rect, bool testOnly) const;
    QList<QLayoutItem*> items_;
    int h_, v_;
};
