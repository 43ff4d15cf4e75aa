#pragma once

#include "dashboard/dashboard_layout.h"
#include "dashboard/dashbord_page_state.h"

#include <QPointer>
#include <QWidget>

class DayChart;
class DashbordTopCard;
class FormState;
class ModulePageFrame;
class MonthChart;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class NotificationBell;
class ToastCenter;

// The landing page: for the chosen shop, the day's money, the week's orders per day and the
// year's orders per month, with the shop picker and the refresh button. Desktops keep the side
// menu open; smaller windows slide it out.
class DashbordPage : public QWidget {
    Q_OBJECT
public:
    DashbordPage(Navigator& nav, DashboardSources sources, ToastCenter& toasts, QWidget* parent = nullptr);
    ~DashbordPage() override;

    DashbordPageState& state() { return *state_; }
    ModulePageFrame* frame() const { return frame_; }
    const DashboardLayout& layoutShown() const { return layout_; }
    DashbordTopCard* topCard() const { return topCard_; }
    DayChart* dayChart() const { return dayChart_; }
    MonthChart* monthChart() const { return monthChart_; }
    QWidget* salesPanel() const { return salesPanel_; }
    QWidget* monthCard() const { return monthCard_; }
    QPushButton* refreshButton() const { return refresh_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildDashboardContent();
    QWidget* buildSalesPanel();
    QWidget* buildWeekPanel();
    QWidget* monthChartCard();
    void rebuildPicker();
    void redraw();
    void applyLayout();
    void reserveFabRoom();

    std::unique_ptr<FormState> form_;
    DashbordPageState* state_;
    ToastCenter& toasts_;
    ModulePageFrame* frame_ = nullptr;
    DashboardLayout layout_;
    bool laidOut_ = false;
    QScrollArea* scroll_ = nullptr;
    QBoxLayout* bodyLayout_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* userName_ = nullptr;
    QPointer<NotificationBell> bell_;
    QBoxLayout* topRow_ = nullptr;
    QBoxLayout* weekHeader_ = nullptr;
    QWidget* salesPanel_ = nullptr;
    QStackedWidget* salesStack_ = nullptr;
    DashbordTopCard* topCard_ = nullptr;
    QWidget* weekPanel_ = nullptr;
    QStackedWidget* weekStack_ = nullptr;
    DayChart* dayChart_ = nullptr;
    QWidget* pickerSlot_ = nullptr;
    QPointer<QWidget> picker_;
    QWidget* monthCard_ = nullptr;
    QStackedWidget* monthStack_ = nullptr;
    MonthChart* monthChart_ = nullptr;
    QHBoxLayout* monthRow_ = nullptr;  // the chart and the room kept beside it for the refresh button
    QPushButton* refresh_ = nullptr;
};
