#pragma once

#include "session/boutique.h"
#include "trucks/truck_sources.h"

#include <QWidget>

class CamionsDashboardState;
class ModulePageFrame;
class Navigator;
class QPushButton;
class QVBoxLayout;

// The fleet dashboard over its state: the header card, the five figures (a spinner while they
// load), the list tile and, with the right, the add tile and the floating button.
class CamionsDashboardPage : public QWidget {
    Q_OBJECT
public:
    CamionsDashboardPage(TruckSources sources, Boutique shop, bool withDrawer, Navigator& nav, QWidget* parent = nullptr);

    CamionsDashboardState& state() const { return *state_; }
    void openList();
    void addCamion();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    CamionsDashboardState* state_;
    Navigator& nav_;
    ModulePageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* figuresHost_ = nullptr;
    QWidget* figures_ = nullptr;
    QWidget* addTile_ = nullptr;
    QPushButton* fab_ = nullptr;
};
