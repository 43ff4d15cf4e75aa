#pragma once

#include "mobile_money/boutique_djomy_service.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class BoutiqueDjomyPageState;
class BoutiqueDjomyRowDelegate;
class ModulePageFrame;
class Navigator;
class QHBoxLayout;
class QListView;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

// A shop's mobile-money payments: the figures, the filtered payments as a table or cards, and
// the way to its payouts.
class BoutiqueDjomyPage : public QWidget {
    Q_OBJECT
public:
    BoutiqueDjomyPage(Navigator& nav, BoutiqueDjomyService service, Boutique shop, QWidget* parent = nullptr);

    BoutiqueDjomyPageState& state() const { return *state_; }
    ModulePageFrame* frame() const { return frame_; }
    QListView* list() const { return list_; }
    const BoutiqueDjomyRowDelegate& delegate() const { return *delegate_; }
    QPushButton* barPayouts() const { return barPayouts_; }
    QPushButton* widePayouts() const { return widePayouts_; }
    QToolButton* refresh() const { return refresh_; }
    QCoro::Task<void> openPayouts();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    void relayout();
    int windowWidth() const;

    Navigator& nav_;
    BoutiqueDjomyPageState* state_;
    ModulePageFrame* frame_;
    QStackedLayout* stack_;
    QWidget* spinner_;
    QWidget* errorHolder_;
    QVBoxLayout* errorLayout_;
    QWidget* content_;
    QPushButton* barPayouts_;
    QPushButton* widePayouts_;
    QToolButton* refresh_;
    QHBoxLayout* stats_;
    QVBoxLayout* chips_;
    QWidget* header_ = nullptr;
    QVBoxLayout* headerSlot_;
    QListView* list_;
    BoutiqueDjomyRowDelegate* delegate_;
    QWidget* empty_;
};
