#pragma once

#include "hr/conge.h"
#include "hr/ui/hr_request_page.h"
#include "session/boutique.h"

class CongesPageState;
class FormDialog;

// The leave page of a shop: the company's requests under the status and kind filters, as cards
// or as the desktop table, each opening its read-only detail sheet; a holder of validerConges
// approves or refuses a pending request from its card, with an optional comment; the new
// button opens the leave form for a holder of gererConges.
class CongesPage : public HrRequestPage {
    Q_OBJECT
public:
    CongesPage(HrUiSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);

    CongesPageState& state() const;
    void openNew() override;
    void tapRow(int row) override;
    // Opens the decision dialog.
    void decide(int row, bool approve) override;
    // The dialog for the request: its comment field, cancel and the decision's button.
    FormDialog* openDecision(const Conge& conge, bool approve);
};
