#pragma once

#include "hr/contrat_employer.h"
#include "hr/contrats_employes_page_state.h"
#include "hr/ui/hr_ui_sources.h"
#include "hr/ui/rh_list_page.h"
#include "session/boutique.h"

#include <QPointer>

class BottomSheet;
class ContratDetailSheet;
class Navigator;
class QVBoxLayout;

// The employment contracts page of a shop's company: the employee filter, the contracts as
// cards or as the desktop table, the sheet of a contract and, for a user who manages contracts,
// the new-amendment button.
class ContratsEmployesPage : public RhListPage {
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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFilter();
    void buildContent();

    ContratsEmployesPageState* state_;
    QVBoxLayout* filterHost_;
};
