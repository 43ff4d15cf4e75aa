#pragma once

#include "real_estate/contrat_location.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "session/boutique.h"

#include <QWidget>

#include <optional>

class FormDialog;
class ImmoContratsState;
class Navigator;
class QPushButton;
class QVBoxLayout;
class ViewModeToggle;

// The shop's leases by status: cards, or on a desktop the table kept on the device; a row opens
// the lease's sheet. The users who hold the single rights create and edit leases, or terminate
// a running one with its reason.
class ImmoContratsPage : public QWidget {
    Q_OBJECT
public:
    ImmoContratsPage(ImmoUiSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);
    ~ImmoContratsPage() override;

    ImmoContratsState& state() const { return *state_; }
    bool tableShown() const { return tableShown_; }
    void tapRow(int row);
    void editRow(int row);
    void openForm(std::optional<ContratLocation> contrat);
    void openSheet(const ContratLocation& contrat);
    // The termination dialog; its "Résilier" terminates with the reason typed.
    FormDialog* askResilier(const ContratLocation& contrat);
    void resilier(const ContratLocation& contrat, const QString& motif);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildContent();
    bool mobile() const;

    ImmoUiSources sources_;
    Navigator& nav_;
    ImmoContratsState* state_;
    QVBoxLayout* listHost_;
    ViewModeToggle* toggle_;
    QPushButton* fab_ = nullptr;
    bool tableShown_ = false;
    std::optional<bool> builtMobile_;
};

// The lease list's route (ImmoContratsPageArgs) and the lease form's screen.
void registerImmoContratScreens(ImmoUiSources sources);
