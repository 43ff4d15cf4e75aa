#pragma once

#include "mobile_money/boutique_djomy_service.h"
#include "session/boutique.h"

#include <QWidget>

class BoutiqueDjomyPayoutsPageState;
class BoutiqueDjomyRowDelegate;
class BottomSheet;
class ModulePageFrame;
class Navigator;
class QListView;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

// A shop's payouts with their filter, and the sheet that asks the back end for a new one.
class BoutiqueDjomyPayoutsPage : public QWidget {
    Q_OBJECT
public:
    BoutiqueDjomyPayoutsPage(Navigator& nav, BoutiqueDjomyService service, Boutique shop, QWidget* parent = nullptr);

    BoutiqueDjomyPayoutsPageState& state() const { return *state_; }
    QPushButton* fab() const { return fab_; }
    QListView* list() const { return list_; }
    // The sheet over the loaded overview; none while loading or without one.
    BottomSheet* openSheet();

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void rebuild();
    void relayout();

    BoutiqueDjomyPayoutsPageState* state_;
    ModulePageFrame* frame_;
    QWidget* holder_;
    QStackedLayout* stack_;
    QWidget* spinner_;
    QWidget* errorHolder_;
    QVBoxLayout* errorLayout_;
    QWidget* content_;
    QVBoxLayout* chips_;
    QVBoxLayout* headerSlot_;
    QWidget* header_ = nullptr;
    QListView* list_;
    BoutiqueDjomyRowDelegate* delegate_;
    QWidget* empty_;
    QToolButton* refresh_;
    QPushButton* fab_;
};
