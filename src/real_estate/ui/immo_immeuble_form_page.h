#pragma once

#include "real_estate/immo_immeuble_form_state.h"
#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_crud_sheet.h"
#include "real_estate/ui/immo_ui_sources.h"

#include <functional>
#include <memory>

class FormState;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The building form in the module's sheet: the spinner while the owners are read (their error
// with a retry when the read fails), the building's section and, for a new building, the note
// on its units; the footer saves and answers the building.
class ImmoImmeubleFormPage : public ImmoCrudSheet {
    Q_OBJECT
public:
    using Answer = std::function<void(BienImmobilier)>;
    ImmoImmeubleFormPage(ImmoUiSources sources, const ImmoImmeubleFormScreen::Args& args, Navigator& nav, Answer answer,
                         QWidget* parent = nullptr);
    ~ImmoImmeubleFormPage() override;

    ImmoImmeubleFormState& state() const { return *state_; }
    FormState& form() const { return *form_; }
    QPushButton* saveButton() const { return save_; }
    // The fields as typed.
    ImmoImmeubleFormState::Values values() const;
    void save();

private:
    void buildContent();

    ImmoUiSources sources_;
    // Shared with a save under way, which may outlive a sheet closed meanwhile.
    std::shared_ptr<ImmoImmeubleFormState> state_;
    FormState* form_;
    Answer answer_;
    QVBoxLayout* content_;
    QScrollArea* scroll_;
    QPushButton* save_ = nullptr;
    bool saving_ = false;
};

// Registers the building form as the page of ImmoImmeubleFormScreen.
void registerImmoImmeubleFormScreen(ImmoUiSources sources);
