#pragma once

#include "real_estate/immobilier_dashboard_state.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "session/boutique.h"
#include "hr/ui/rh_module_menu_item.h"

#include <QWidget>

#include <exception>
#include <vector>

class BadgeButton;
class ImmoBuildingsStrip;
class ImmoRevenueChart;
class Navigator;
class QComboBox;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class RhDashboardEndDrawer;
class SnackBarArea;

// The real-estate module's home for a shop: the header, the four figures, the year's income
// with its year switch, the live strip of buildings and the alerts (beside the main pane from
// 980 wide), under the app bar that leads to every page, with its module menu at the end edge.
// Below 600 the sub-navigation strip and the quick access stand in for the bar's text actions.
class ImmobilierDashboardPage : public QWidget {
    Q_OBJECT
public:
    enum class Layout { mobile, medium, wide };
    static constexpr int kWideWidth = 980;
    static constexpr int kSidebarWidth = 300;
    static constexpr int kRoomyFiguresWidth = 800;
    // The back arrow, the title, the bar's connectivity icon and its margins beside the actions.
    static constexpr int kBarTitleRoom = 224;
    static constexpr int kTextRowHeight = 56;
    static Layout layoutFor(int width);

    ImmobilierDashboardPage(ImmoUiSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);
    ~ImmobilierDashboardPage() override;

    ImmobilierDashboardState& state() const { return *state_; }
    Layout layout() const { return layout_; }
    RhDashboardEndDrawer* openMenu();
    RhDashboardEndDrawer* menu() const;
    std::vector<RhModuleMenuItem> moduleMenuItems();
    void reload();
    void openTarget(ImmoDashboardTarget target);
    void openAlert(const AlerteImmobiliere& alerte);
    void openInvoiceSettings();
    SnackBarArea* snackBars() const { return snacks_; }
    ImmoRevenueChart* chart() const { return chart_; }
    ImmoBuildingsStrip* buildings() const { return strip_; }
    BadgeButton* alertsButton() const { return alertsButton_; }
    bool indexDialogOpen() const { return indexDialogOpen_; }
    // The six text actions in the bar's own row, else in the row under it (a narrow window).
    bool textActionsInBar() const { return textsInBar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool narrowFigures() const { return layout_ == Layout::medium && width() < kRoomyFiguresWidth; }
    void relayout();
    void refresh();
    void showIndexErrors(std::vector<std::exception_ptr> errors);
    void showFailure(const QString& text);
    QWidget* buildAppBar();
    QWidget* buildSubNav();
    QWidget* buildChartSection();
    QWidget* buildStrip();
    QWidget* buildQuickAccess();
    QWidget* alertsCard(bool sidebar);
    void fillHero();
    void fillStats();
    void fillChart();
    void fillAlerts();

    ImmoUiSources sources_;
    Navigator& nav_;
    ImmobilierDashboardState* state_;
    Layout layout_ = Layout::medium;
    bool built_ = false;
    bool indexDialogOpen_ = false;
    bool textsInBar_ = true;
    int textsInBarWidth_ = 0;
    QVBoxLayout* outer_;
    SnackBarArea* snacks_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
    QWidget* bar_ = nullptr;
    BadgeButton* alertsButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* hero_ = nullptr;
    QVBoxLayout* stats_ = nullptr;
    QLabel* chartTitle_ = nullptr;
    QComboBox* years_ = nullptr;
    QStackedLayout* chartStack_ = nullptr;
    ImmoRevenueChart* chart_ = nullptr;
    ImmoBuildingsStrip* strip_ = nullptr;
    QVBoxLayout* alerts_ = nullptr;
};
