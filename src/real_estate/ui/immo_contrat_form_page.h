#pragma once

#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_crud_sheet.h"
#include "real_estate/ui/immo_ui_sources.h"

#include <QHash>

#include <functional>
#include <memory>

class FieldBox;
class ImmoContratFormState;
class Navigator;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;
class TapField;

// The lease form in the module's sheet: the property with its rent and charges, the tenant (or
// one made on the spot), the owner when the shop has any, the terms with the computed end and
// the schedule's preview, the deposit and, for a saved lease, its documents. A creation offers
// the print for signature, then opens the lease's sheet; the form answers true once saved.
class ImmoContratFormPage : public ImmoCrudSheet {
    Q_OBJECT
public:
    using Answer = std::function<void(bool)>;
    ImmoContratFormPage(ImmoUiSources sources, const ImmoContratFormScreen::Args& args, Navigator& nav, Answer answer,
                        QWidget* parent = nullptr);
    ~ImmoContratFormPage() override;

    ImmoContratFormState& state() const { return *state_; }
    // Runs the save as the footer's button does.
    void save();
    // "Nouveau client": the actor form, its tenant then chosen.
    void creerLocataire();

private:
    void showLoading();
    void buildForm();
    void fillLocataires();
    void refreshDerived();
    void showErrors();

    ImmoUiSources sources_;
    std::unique_ptr<ImmoContratFormState> state_;
    Answer answer_;
    QStackedLayout* stack_ = nullptr;
    QWidget* formHost_ = nullptr;
    QLabel* loadError_ = nullptr;
    QComboBox* biens_ = nullptr;
    QComboBox* locataires_ = nullptr;
    QWidget* tarifCard_ = nullptr;
    QVBoxLayout* tarifLines_ = nullptr;
    QLabel* dateFin_ = nullptr;
    QWidget* previewCard_ = nullptr;
    QList<QLabel*> previewLines_;
    TapField* dateDebut_ = nullptr;
    QHash<QString, FieldBox*> boxes_;
};

// Registers the sheet for nav.open<ImmoContratFormScreen>; what the sources name outlives it.
void registerImmoContratFormScreen(ImmoUiSources sources);
