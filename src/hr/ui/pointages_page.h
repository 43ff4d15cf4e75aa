#pragma once

#include "hr/ui/hr_ui_sources.h"
#include "hr/ui/rh_list_page.h"
#include "session/boutique.h"

#include <QPointer>

class Navigator;
class PointagesPageState;
class QVBoxLayout;

// The time entries page of a shop: the period and the employee filters, the company's entries as
// cards or as the desktop table, validation by a manager, the manual entry form, the biometric
// terminals and the self clock-in sheet, each for the rights its user holds.
class PointagesPage : public RhListPage {
    Q_OBJECT
public:
    PointagesPage(HrUiSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);
    ~PointagesPage() override;

    PointagesPageState& state() const { return *state_; }
    void pickPeriod();
    void pickEmployee();
    void openManualForm();
    void openTerminals();
    // The signed-in user's own sheet, or the toast that he is linked to no employee.
    void openSelfClock();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFilters();
    void buildContent();

    PointagesPageState* state_;
    QVBoxLayout* filtersHost_;
    bool filtersMobile_ = false;
};
