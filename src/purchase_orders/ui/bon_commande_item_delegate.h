#pragma once

#include "purchase_orders/bon_commande_presentation.h"
#include "suppliers/bon_commande.h"

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class SessionUserSource;

// Paints the purchase-order list's rows, as cards or as table rows, from the order each row
// reads as: its facts, its payment pill and the action buttons the user may use now. A list of
// any length builds no widget per row; the page hit-tests the buttons through actionRects.
class BonCommandeItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using OrderAt = std::function<std::optional<BonCommande>(int row)>;
    using Action = BonCommandePresentation::Action;

    BonCommandeItemDelegate(OrderAt orderAt, const SessionUserSource& session, QString devise, QObject* parent = nullptr);

    void setTable(bool table) { table_ = table; }
    // A card's width in a list so wide: as many cards of kCardMinWidth or more as fit, three at most.
    static constexpr int kCardMinWidth = 380;
    static constexpr int kCardMaxColumns = 3;
    static int cardWidth(int viewportWidth);
    bool table() const { return table_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The buttons of one row where they are painted.
    std::vector<std::pair<Action, QRect>> actionRects(const QRect& row, const BonCommande& order) const;
    // The texts a row shows, for the screen checks and the accessible name.
    QStringList texts(const BonCommande& order) const;

    // The table's header, its columns as the rows'.
    static QWidget* header();
    // The theme's colour of a family.
    static QColor colorOf(BonCommandePresentation::Famille famille);
    static QString iconOf(Action action);
    static QColor actionColor(Action action, const BonCommande& order);
    static QString tooltipOf(Action action, const BonCommande& order);

private:
    void paintCard(QPainter& p, const QRect& r, const BonCommande& b, bool hovered) const;
    void paintRow(QPainter& p, const QRect& r, const BonCommande& b, bool hovered, int row) const;
    void paintActions(QPainter& p, const QRect& r, const BonCommande& b, bool hovered, const QPoint& mouse) const;
    QString money(qint64 amount) const;

    OrderAt orderAt_;
    const SessionUserSource& session_;
    QString devise_;
    bool table_ = false;
};
