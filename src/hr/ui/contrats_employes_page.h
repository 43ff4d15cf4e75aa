#pragma once

#include "hr/contrat_employer.h"
#include "hr/contrats_employes_page_state.h"
#include "hr/ui/hr_ui_sources.h"
#include "session/boutique.h"

#include <QPointer>
#include <QWidget>

class BottomSheet;
class ContratDetailSheet;
class ModulePageFrame;
class Navigator;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The employment contracts page of a shop's company: the employee filter, the contracts as
// cards or as the desktop table, the sheet of a contract and, for a user who manages contracts,
// the new-amendment button.
class ContratsEmployesPage : public QWidget {
    Q_OBJECT
public:
    ContratsEmployesPage(HrUiSources sources, ContratsEmployesPageSources pageSources, Boutique shop, Navigator& nav,
                         QWidget* parent = nullptr);
    ~ContratsEmployesPage() override;

    ContratsEmployesPageState& state() const { return *state_; }
    void tapRow(int row);
    ContratDetailSheet* openSheet(const ContratEmployer& contrat);
    void print(const ContratEmployer& contrat);
    void pickFilter();
    void openAvenant();
    bool tableShown() const { return builtTable_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildFilter();
    void buildContent();
    bool mobile() const;

    HrUiSources sources_;
    ContratsEmployesPageState* state_;
    Navigator& nav_;
    ModulePageFrame* frame_;
    QVBoxLayout* filterHost_;
    QVBoxLayout* listHost_;
    QToolButton* toggle_ = nullptr;
    QPushButton* fab_ = nullptr;
    bool builtMobile_ = false;
    bool builtTable_ = false;
};
