#pragma once

#include "mobile_money/boutique_djomy_service.h"
#include "session/boutique.h"

#include <QWidget>

class BoutiqueDjomyListBody;
class BoutiqueDjomyPayoutsPageState;
class BottomSheet;
class ModulePageFrame;
class Navigator;
class QListView;
class QPushButton;
class QToolButton;
class ToastCenter;

// A shop's payouts with their filter, and the sheet that asks the back end for a new one.
class BoutiqueDjomyPayoutsPage : public QWidget {
    Q_OBJECT
public:
    BoutiqueDjomyPayoutsPage(Navigator& nav, BoutiqueDjomyService service, Boutique shop, ToastCenter& toasts,
                             QWidget* parent = nullptr);

    BoutiqueDjomyPayoutsPageState& state() const { return *state_; }
    QPushButton* fab() const { return fab_; }
    QListView* list() const;
    // The sheet over the loaded overview; none while loading or without one.
    BottomSheet* openSheet();

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void rebuild();
    void relayout();

    BoutiqueDjomyPayoutsPageState* state_;
    ToastCenter& toasts_;
    ModulePageFrame* frame_;
    BoutiqueDjomyListBody* body_;
    QToolButton* refresh_;
    QPushButton* fab_;
};
