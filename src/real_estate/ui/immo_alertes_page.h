#pragma once

#include "real_estate/immo_alertes_state.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "session/boutique.h"

#include <QWidget>

class Navigator;
class QScrollArea;
class QVBoxLayout;
class SnackBarArea;
class ViewModeToggle;

// The shop's real-estate alerts, most urgent first, as cards or a desktop table (phones: cards,
// no toggle): a tap leads to the payments or the leases, a late payment carries its SMS reminder.
// The late sweep runs before each load; it failing is said in a toast over the alerts read anyway.
class ImmoAlertesPage : public QWidget {
    Q_OBJECT
public:
    ImmoAlertesPage(ImmoUiSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);

    ImmoAlertesState& state() const { return *state_; }
    bool showsTable() const;
    void reload();
    void openAlert(const AlerteImmobiliere& alerte);
    void relancer(const AlerteImmobiliere& alerte);
    SnackBarArea* snackBars() const { return snacks_; }
    ViewModeToggle* toggle() const { return toggle_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* cards();
    QWidget* table();
    QWidget* remindButton(const AlerteImmobiliere& alerte, QWidget* parent);

    ImmoUiSources sources_;
    Navigator& nav_;
    ImmoAlertesState* state_;
    SnackBarArea* snacks_;
    ViewModeToggle* toggle_;
    QVBoxLayout* body_;
    bool mobile_ = false;
};
