#pragma once

#include "session/boutique.h"
#include "trucks/camion.h"
#include "trucks/camion_operation_type.h"
#include "trucks/truck_sources.h"

#include <QPointer>
#include <QWidget>

class BottomSheet;
class CamionDetailState;
class ModulePageFrame;
class Navigator;
class QHBoxLayout;
class QListView;
class QStandardItemModel;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class ToastCenter;

// One truck's page over its state. On a phone: the balance card above the three tabs, the
// "action" button opening the sheet of what the user may do, the delete icon in the bar. On a
// wider screen: a side column with the truck, the balance and the actions beside the tabs, the
// two record buttons and the delete icon in the bar. Operation rows are painted cards of an item
// model, never a widget per row.
class CamionDetailPage : public QWidget {
    Q_OBJECT
public:
    CamionDetailPage(TruckSources sources, ToastCenter& toasts, Boutique shop, Camion camion, Navigator& nav, QWidget* parent = nullptr);

    CamionDetailState& state() const { return *state_; }
    bool compact() const { return compact_; }
    // The sheet of actions on a phone, while it is open.
    BottomSheet* actionSheet() const;
    void openActionSheet();
    void askDelete();
    void record(CamionOperationType type);
    void edit();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout(bool force);
    void rebuild();
    QWidget* balanceCard();
    QWidget* headerCard();
    QWidget* actionsCard();
    QWidget* tabs();
    QWidget* summaryTab();
    QWidget* operationsTab(CamionOperationType type);
    QList<QWidget*> actionButtons(bool fromSheet);

    CamionDetailState* state_;
    ToastCenter& toasts_;
    Navigator& nav_;
    ModulePageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QWidget* body_ = nullptr;
    QToolButton* addRecette_ = nullptr;
    QToolButton* addDepense_ = nullptr;
    QToolButton* delete_ = nullptr;
    QWidget* fab_ = nullptr;
    QPointer<BottomSheet> sheet_;
    bool compact_ = false;
    bool laidOut_ = false;
};

void registerCamionDetailPage(TruckSources sources, ToastCenter& toasts);
