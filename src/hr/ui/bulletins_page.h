#pragma once

#include "hr/bulletin.h"
#include "hr/ui/hr_ui_sources.h"
#include "session/boutique.h"

#include <QPointer>
#include <QWidget>

class BulletinsPageState;
class ModulePageFrame;
class Navigator;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The payslips page of a shop's company for one month: the month bar, the month's payslips as
// cards or as the desktop table, the batch generation, each payslip's print, validation and
// deletion, the payroll state and the layout picker, each shown only with its right.
class BulletinsPage : public QWidget {
    Q_OBJECT
public:
    BulletinsPage(HrUiSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);
    ~BulletinsPage() override;

    BulletinsPageState& state() const { return *state_; }
    // Asks, then generates the month's missing payslips.
    void generateBatch();
    void validate(const Bulletin& bulletin);
    // Asks, then deletes.
    void confirmDelete(const Bulletin& bulletin);
    void returnToDraft(const Bulletin& bulletin);
    void printBulletin(const Bulletin& bulletin);
    void printPayroll(bool share);
    void openLayouts();
    // The card's menu of the row's actions beyond its print.
    QMenu* rowMenu(const Bulletin& bulletin);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildList();
    void showBusy(bool busy);
    void placeFab();
    QWidget* emptyState();
    bool mobile() const;

    HrUiSources sources_;
    BulletinsPageState* state_;
    Navigator& nav_;
    ModulePageFrame* frame_;
    QVBoxLayout* listHost_;
    QLabel* period_ = nullptr;
    QToolButton* toggle_ = nullptr;
    QPushButton* fab_ = nullptr;
    QPointer<QListView> rows_;
    bool builtMobile_ = false;
    bool builtTable_ = false;
};
