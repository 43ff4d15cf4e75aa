#pragma once

#include "hr/rh_dashboard_state.h"
#include "hr/ui/hr_ui_sources.h"
#include "session/boutique.h"
#include "hr/ui/rh_module_menu_item.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class ApiFeedback;
class ModulePageFrame;
class Navigator;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class RhDashboardEndDrawer;
class SnackBarArea;

// The HR module's home for a shop's company: the header, the four indicators (one row from
// 640 wide, two below), the three most urgent alerts, the quick actions and the way to the
// module menu, an end drawer leading to every HR page. The app bar opens the menu, the payslip
// layout picker (gererBulletins), the indicators' export, and reloads.
class RhDashboardPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOneRowWidth = 640;

    RhDashboardPage(HrUiSources sources, Boutique shop, bool withDrawer, Navigator& nav, QWidget* parent = nullptr);
    ~RhDashboardPage() override;

    RhDashboardState& state() const { return *state_; }
    RhDashboardEndDrawer* openMenu();
    RhDashboardEndDrawer* menu() const;
    void reload();
    void exportIso();
    void printEtatSalaires();
    void openTarget(RhDashboardTarget target);
    void openAlert(const RhAlerte& alerte);
    void addEmployee();
    void chooseLayout();
    // The indicators as they stand: one row, else two.
    bool statsInOneRow() const { return oneRow_; }
    SnackBarArea* snackBars() const { return snacks_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildStats();
    QWidget* buildAlerts();
    QWidget* buildQuickActions();
    QWidget* buildModulesHint(int count);
    std::vector<RhModuleMenuItem> moduleMenuItems();
    void showError(const QString& text);
    void fitBar();

    HrUiSources sources_;
    Navigator& nav_;
    std::unique_ptr<ApiFeedback> feedback_;
    RhDashboardState* state_;
    ModulePageFrame* frame_;
    SnackBarArea* snacks_;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPushButton* fab_ = nullptr;
    QList<QWidget*> wideActions_;
    QWidget* overflow_ = nullptr;
    bool oneRow_ = true;
    // The month the print action prints: the one of the last build.
    int printYear_ = 0;
    QString printPeriode_;
};
