#pragma once

#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_crud_sheet.h"
#include "real_estate/ui/immo_ui_sources.h"

#include <functional>
#include <memory>

class FormState;
class ImmoBienFormState;

// The property form in the module's form sheet: a stand-alone property, or a unit of the
// building given; an edited property's photos too. Answers true once saved.
class ImmoBienFormPage : public ImmoCrudSheet {
    Q_OBJECT
public:
    using Answer = std::function<void(bool)>;
    ImmoBienFormPage(ImmoUiSources sources, const ImmoBienFormScreen::Args& args, Navigator& nav, Answer answer,
                     QWidget* parent = nullptr);
    ~ImmoBienFormPage() override;

    ImmoBienFormState& state() const { return *state_; }
    void save();

private:
    QWidget* text(const QString& label, const QString& key, bool whole = false);
    QWidget* money(const QString& label, const QString& key);
    QWidget* choice(const QString& label, const QString& key, const QStringList& values);
    QWidget* buildingCard() const;

    ImmoUiSources sources_;
    std::shared_ptr<ImmoBienFormState> state_;
    FormState* form_;
    Answer answer_;
};

void registerImmoBienFormScreen(ImmoUiSources sources);
