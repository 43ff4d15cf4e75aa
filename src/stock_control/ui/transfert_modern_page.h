#pragma once

#include "session/boutique.h"
#include "stock_control/stock_control_sources.h"

#include <QWidget>

#include <array>
#include <functional>

class ModulePageFrame;
class Navigator;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class ToastCenter;
class TransfertCardDelegate;
class TransfertPageState;

// One shop's transfers, sent and received: the counter cards, four tabs of live lists painted as
// cards, the search by shop name, the detail sheet on a tap and the creation wizard. Narrow below
// 768 pixels: the new-transfer control moves from the floating button to the app bar.
class TransfertModernPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 768;
    // What opens the creation wizard for a source shop over a widget.
    using OpenWizard = std::function<void(const Boutique& source, QWidget* context)>;

    TransfertModernPage(StockControlSources sources, ToastCenter& toasts, Boutique shop, Navigator& nav, OpenWizard openWizard,
                        QWidget* parent = nullptr);
    ~TransfertModernPage() override;

    TransfertPageState& state() { return *state_; }
    bool wide() const { return wide_; }
    QTabBar* tabBar() const { return tabs_; }
    QListView* list(int tab) const { return views_[size_t(tab)].list; }
    QToolButton* newButton() const { return barNew_; }
    QPushButton* fab() const { return fab_; }

    void openCreate();
    void openDetail(int tab, int row);
    void openSearch();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TabView {
        QStackedWidget* stack = nullptr;
        QListView* list = nullptr;
        QLabel* error = nullptr;
        QWidget* empty = nullptr;
        TransfertCardDelegate* delegate = nullptr;
    };
    QWidget* heading();
    QWidget* tabPage(int tab);
    void refreshTab(int tab);
    void rebuildCounts();
    void relayout(bool force);

    StockControlSources sources_;
    ToastCenter& toasts_;
    TransfertPageState* state_;
    OpenWizard openWizard_;
    ModulePageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* countsHost_ = nullptr;
    QWidget* counts_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::array<TabView, 4> views_{};
    QToolButton* barNew_ = nullptr;
    QPushButton* fab_ = nullptr;
    bool wide_ = true;
    bool laidOut_ = false;
};
