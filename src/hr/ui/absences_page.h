#pragma once

#include "hr/ui/hr_request_page.h"
#include "session/boutique.h"

class AbsencesPageState;

// The absences page of a shop: the company's absences under the status and kind filters, as
// cards (with approve and refuse for a holder of validerAbsences on the pending ones) or as the
// desktop table; the new button opens the absence form for a holder of gererAbsences.
class AbsencesPage : public HrRequestPage {
    Q_OBJECT
public:
    AbsencesPage(HrUiSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);

    AbsencesPageState& state() const;
    void openNew() override;
    void decide(int row, bool approve) override;
};
