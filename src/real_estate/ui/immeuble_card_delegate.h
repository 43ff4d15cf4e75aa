#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QPainter;

// A building's figure pill: the icon, the label over the bold value, on the colour's tint.
namespace ImmoStatBadge {
inline constexpr int kHeight = 52;
int width(const QString& label, const QString& value);
void paint(QPainter& p, const QRect& rect, const QString& label, const QString& value, const QColor& colour, const QString& icon);
}  // namespace ImmoStatBadge

// The colour a property's status is drawn in: pill, badge, card border.
QColor immoStatutColour(const QString& statut);

// The property list's painted rows (no widget per property): a building as its card (the
// ImmeubleCard: name, reference, address, its three figures and its occupancy, the menu
// button), another property as its card (status pill, chips, rent, edit and delete), or either
// as a table row. The rows' texts come in the list's card role.
class ImmeubleCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Hit { menu, edit, remove };
    struct Rights {
        std::function<bool()> canEdit;
        std::function<bool()> canDelete;
    };
    static constexpr int kTableRowHeight = 64;
    static QList<int> columnShares() { return {3, 2, 2, 3, 2, 2, 2}; }

    ImmeubleCardDelegate(bool table, int cardRole, Rights rights, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    std::optional<Hit> hitAt(const QRect& row, const QModelIndex& index, const QPoint& pos) const;
    // The three-dot button of a building's card; an empty rectangle without one.
    QRect menuRect(const QRect& row, const QModelIndex& index) const;

private:
    QList<Hit> actions() const;
    QList<QRect> actionRects(const QRect& row, const QModelIndex& index) const;
    void paintBuilding(QPainter& p, const QRect& r, const QModelIndex& index, bool hovered) const;
    void paintProperty(QPainter& p, const QRect& r, const QModelIndex& index, bool hovered) const;
    void paintRow(QPainter& p, const QRect& r, const QModelIndex& index, bool hovered) const;

    bool table_;
    int cardRole_;
    Rights rights_;
};
