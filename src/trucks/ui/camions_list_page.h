#pragma once

#include "session/boutique.h"
#include "trucks/truck_sources.h"

#include <QList>
#include <QWidget>

class CamionChoiceChip;
class CamionsListState;
class ModulePageFrame;
class Navigator;
class QLineEdit;
class QPushButton;

// The truck list over its state: the search and the status chips in a filter panel, the trucks
// as painted cards in pages of 10 (the loading, the empty text and a failure with its retry from
// the list's status view), and with the right the floating button.
class CamionsListPage : public QWidget {
    Q_OBJECT
public:
    CamionsListPage(TruckSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);

    CamionsListState& state() const { return *state_; }
    QLineEdit* searchField() const { return search_; }
    void openRow(int row);
    void addCamion();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncChips();

    CamionsListState* state_;
    Navigator& nav_;
    ModulePageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
    QLineEdit* search_ = nullptr;
    QList<CamionChoiceChip*> chips_;  // "all" first, then the statuses in their order
    QPushButton* fab_ = nullptr;
};
