#pragma once

#include "ui/pos_table_ui.h"

#include "currency_archive/currency_archive_hub_state.h"

#include <QHash>
#include <QRect>
#include <QStringList>
#include <QStyledItemDelegate>

#include <optional>
#include <utility>
#include <vector>

// Paints the hub's archive cards from the state's rows, no widget per card: the title and date,
// the four figure chips and the four outlined buttons, both wrapping to further lines as the
// width asks. The page hit-tests the buttons through buttonAt. What it drew is listed on the
// view in "paintedTexts", for the screen checks.
class CurrencyArchiveCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Area = CurrencyArchiveHubState::Area;

    explicit CurrencyArchiveCardDelegate(const CurrencyArchiveHubState& state, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The button under a point of a row's cell, if any.
    std::optional<Area> buttonAt(int row, const QRect& cell, const QPoint& point) const;

    // Where each piece of a card goes in a cell of that rectangle.
    struct Box {
        QRect rect;
        QString text;
        QString icon;
    };
    struct Geometry {
        QRect card;
        QRect badge;
        Box title;
        Box date;
        std::vector<Box> chips;
        Box label;
        std::vector<std::pair<Area, Box>> buttons;
        int height = 0;
    };
    static Geometry layout(const CurrencyChangeArchive& archive, const QRect& cell);

private:
    const CurrencyArchiveHubState& state_;
    mutable PosTableUi::PaintedTexts drawn_;
};
