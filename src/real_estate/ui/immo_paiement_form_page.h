#pragma once

#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_crud_sheet.h"
#include "real_estate/ui/immo_ui_sources.h"

#include <functional>
#include <memory>

class FieldBox;
class ImmoPaiementFormState;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class TapField;

// The payment form in the module's form sheet: the active lease, the period to collect (its
// first open one, another or a free one through the period picker), the date, mode and
// remarks; saving records the payment, offers its invoice and answers true.
class ImmoPaiementFormPage : public ImmoCrudSheet {
    Q_OBJECT
public:
    using Answer = std::function<void(bool)>;
    ImmoPaiementFormPage(ImmoUiSources sources, const ImmoPaiementFormScreen::Args& args, Navigator& nav, Answer answer,
                         QWidget* parent = nullptr);
    ~ImmoPaiementFormPage() override;

    ImmoPaiementFormState& state() const { return *state_; }
    // The footer's save, and the period buttons' picker.
    void save();
    void changerPeriode();
    QComboBox* contratCombo() const { return contrat_; }
    QComboBox* modeCombo() const { return mode_; }
    QPlainTextEdit* remarquesField() const { return remarques_; }
    QWidget* footer() const { return footer_; }

private:
    enum class Phase { none, loading, error, empty, form };
    void redraw();
    void buildPhase(Phase phase);
    QWidget* buildForm();
    void redrawPeriode();
    void syncForm();

    ImmoUiSources sources_;
    std::unique_ptr<ImmoPaiementFormState> state_;
    Answer answer_;
    Phase phase_ = Phase::none;
    QVBoxLayout* periode_ = nullptr;
    QComboBox* contrat_ = nullptr;
    QComboBox* mode_ = nullptr;
    TapField* date_ = nullptr;
    QPlainTextEdit* remarques_ = nullptr;
    FieldBox* contratBox_ = nullptr;
    QWidget* footer_ = nullptr;
    bool waitShown_ = false;
};

// Registers the payment form and the period picker it opens, for nav.open of each; the sources
// outlive them.
void registerImmoPaiementScreens(ImmoUiSources sources);
