/*
 * Declares a page that keeps its data in a state object and its widgets as plain pointers set by
 * the constructor. A change of state passes through rebuild, which ends in relayout, while a
 * change of width needs relayout alone.
 */
#pragma once

#include "mobile_money/boutique_djomy_service.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class BoutiqueDjomyListBody;
class BoutiqueDjomyPageState;
class BoutiqueDjomyRowDelegate;
class ModulePageFrame;
class Navigator;
class QHBoxLayout;
class QListView;
class QPushButton;
class QToolButton;

// A shop's mobile-money payments: the figures, the filtered payments as a table or cards, and
// the way to its payouts.
class BoutiqueDjomyPage : public QWidget {
    Q_OBJECT
public:
    BoutiqueDjomyPage(Navigator& nav, BoutiqueDjomyService service, Boutique shop, QWidget* parent = nullptr);

    BoutiqueDjomyPageState& state() const { return *state_; }
    ModulePageFrame* frame() const { return frame_; }
    QListView* list() const;
    const BoutiqueDjomyRowDelegate& delegate() const;
    QPushButton* barPayouts() const { return barPayouts_; }
    QPushButton* widePayouts() const { return widePayouts_; }
    QToolButton* refresh() const { return refresh_; }
    // Completes only after the payments have been reloaded, unless the page is gone by then.
    QCoro::Task<void> openPayouts();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    void relayout();
    int windowWidth() const;

    // Held by reference, so the navigator must outlive the page.
    Navigator& nav_;
    // A child of the page, deleted with it.
    BoutiqueDjomyPageState* state_;
    ModulePageFrame* frame_;
    BoutiqueDjomyListBody* body_;
    QPushButton* barPayouts_;
    QPushButton* widePayouts_;
    QToolButton* refresh_;
    QHBoxLayout* stats_;
};
