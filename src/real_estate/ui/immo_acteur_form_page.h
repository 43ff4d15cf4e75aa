#pragma once

#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_crud_sheet.h"
#include "real_estate/ui/immo_ui_sources.h"

#include <functional>
#include <memory>

class FormState;
class ImmoActeurFormState;

// The actor form in the module's sheet: the kind (unless the caller imposes one), the names,
// the contact details and the identity document. Saved, it answers the actor, says so and
// closes; refused or failed, it says why and keeps what was typed.
class ImmoActeurFormPage : public ImmoCrudSheet {
    Q_OBJECT
public:
    using Answer = std::function<void(ActeurImmobilier)>;
    ImmoActeurFormPage(ImmoUiSources sources, const ImmoActeurFormScreen::Args& args, Navigator& nav, Answer answer,
                       QWidget* parent = nullptr);
    ~ImmoActeurFormPage() override;

    ImmoActeurFormState& state() const { return *state_; }
    // As the footer's save button does.
    void save();

private:
    void finish(const ActeurImmobilier& saved);

    ImmoUiSources sources_;
    // Shared with a save under way, which may outlive the sheet.
    std::shared_ptr<ImmoActeurFormState> state_;
    FormState* fields_;
    Answer answer_;
    QWidget* footer_ = nullptr;
};

// Registers the form for nav.open<ImmoActeurFormScreen>; what the sources name outlives it.
void registerImmoActeurFormScreen(ImmoUiSources sources);
