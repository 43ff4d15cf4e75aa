#pragma once

#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "ui/module_sheet_page.h"

class ImmoContratSheetState;
class ImmoDocumentsSection;
class QPushButton;
class QVBoxLayout;

// A lease's sheet on the navigator's stack, 88 % of the window high: the header on the module's
// gradient, the lease's terms, its money, payments and due dates followed live, its signed
// copies, and the actions the user's rights and the lease's status open. It answers nothing.
class ImmoContratSheetPage : public ModuleSheetPage {
    Q_OBJECT
public:
    static constexpr double kHeightFactor = 0.88;

    ImmoContratSheetPage(ImmoUiSources sources, const ImmoContratSheetScreen::Args& args, Navigator& nav, QWidget* parent = nullptr);
    ~ImmoContratSheetPage() override;

    ImmoContratSheetState& state() const { return *state_; }
    ImmoDocumentsSection* documents() const { return documents_; }
    int sheetHeight() const override;
    // Leaves the stack, once.
    void closeSheet();

    // The actions, as their buttons run them.
    void imprimer();
    void emettreFacture();
    void enregistrerPaiement();
    void ouvrirPaiements();
    void modifier();
    void resilier();
    void confirmerSuppression(int paiement);
    void rembourser(int paiement);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildFinances();
    void buildHint();
    QWidget* buildActions();

    ImmoUiSources sources_;
    ImmoContratSheetState* state_;
    QVBoxLayout* finances_ = nullptr;
    ImmoDocumentsSection* documents_ = nullptr;
    QWidget* hint_ = nullptr;
    bool closing_ = false;
};

// Registers the sheet for nav.open<ImmoContratSheetScreen>; what the sources name outlives it.
void registerImmoContratSheetScreen(ImmoUiSources sources);
