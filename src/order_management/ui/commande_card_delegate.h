#pragma once

#include "order_management/commande_page_state.h"

#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// The order cards and the dining room's table cards, painted from each order's stored map:
// a list of cards on a phone, tiles of a grid otherwise.
class CommandeCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { commerce, restaurant };
    static constexpr int tileHeight = 196;
    static constexpr int gap = 12;
    using OrderAt = std::function<std::optional<Commande>(const QModelIndex&)>;
    enum class Icon { edit, remove };

    CommandeCardDelegate(CommandePageState& state, Kind kind, OrderAt orderAt, QObject* parent = nullptr);

    // Tiles at most this wide: 280, the dining room's 320.
    int maxTileWidth() const { return kind_ == Kind::restaurant ? 320 : 280; }
    // The tile width that fills width with whole tiles; the whole width on a phone.
    void setTileWidth(int width) { tileWidth_ = width; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The card's edit and delete icons, shown only as the order allows.
    QList<Icon> icons(const Commande& order) const;

signals:
    void tapped(const Commande& order);
    void iconTapped(const Commande& order, CommandeCardDelegate::Icon icon);

private:
    QRect cardRect(const QRect& item) const;
    QList<QRect> iconRects(const QRect& card, int count) const;
    void paintCommerce(QPainter& p, const QRect& card, const Commande& order) const;
    void paintRestaurant(QPainter& p, const QRect& card, const Commande& order) const;

    CommandePageState& state_;
    Kind kind_;
    OrderAt orderAt_;
    int tileWidth_ = 280;
};
