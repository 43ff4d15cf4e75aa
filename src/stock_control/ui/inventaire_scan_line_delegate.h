#pragma once

#include <QStyledItemDelegate>

class InventaireScanSheetState;
struct InventaireScanLine;

// Paints a counted line as a card: the product's name, its stock at the place and the difference
// counted (grey, red or green), the new-product and attached-code badges, then minus, the count,
// plus and delete. No widget per line; the sheet hit-tests the buttons through partAt.
class InventaireScanLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Part { none, minus, quantity, plus, remove };
    // Under this width the buttons go under the texts, so a phone still reads the name whole.
    static constexpr int compactWidth = 480;
    static int rowHeight(bool compact) { return compact ? 136 : 92; }

    explicit InventaireScanLineDelegate(const InventaireScanSheetState& state, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The list's width decides the layout; the sheet sets it when the list is resized.
    void setCompact(bool on) { compact_ = on; }
    bool compact() const { return compact_; }

    // Where a part is drawn within a row (Part::none: the texts).
    static QRect partRect(const QRect& row, Part part, bool compact);
    static Part partAt(const QRect& row, const QPoint& at, bool compact);
    // The texts a card shows.
    static QString stockText(const InventaireScanLine& line);
    static QString deltaText(const InventaireScanLine& line);

private:
    const InventaireScanSheetState& state_;
    bool compact_ = false;
};
