#pragma once

#include "social/presence_en_ligne_page_state.h"

#include <QWidget>

#include <functional>
#include <vector>

class QGridLayout;

// A grid of the dashboard's quick actions: two columns from 520 pixels, one below, each tile
// 3.2 (two columns) or 4.5 (one) times as wide as high; a tap runs the tile's action.
class SocialHubQuickActionsGrid : public QWidget {
    Q_OBJECT
public:
    using Tile = PresenceEnLignePageState::QuickActionTile;
    using Action = PresenceEnLignePageState::QuickAction;
    SocialHubQuickActionsGrid(std::vector<Tile> tiles, std::function<void(Action)> onTap, QWidget* parent = nullptr);
    int columns() const { return columns_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void place(int width);
    int tileHeight(int width, int columns) const;

    std::vector<QWidget*> tiles_;
    QGridLayout* grid_ = nullptr;
    int columns_ = 0;
};
