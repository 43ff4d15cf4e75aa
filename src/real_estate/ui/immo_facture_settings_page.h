#pragma once

#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_crud_sheet.h"
#include "real_estate/ui/immo_ui_sources.h"

#include <functional>
#include <memory>

class Card;
class FormState;
class ImmoFactureSettingsState;
class QLabel;

// "Facture immobilier" in the module's sheet: the signatory's title and name, the stamp's
// preview (a tap picks another picture) and the footer note; saved, it answers the shop as
// saved and closes.
class ImmoFactureSettingsPage : public ImmoCrudSheet {
    Q_OBJECT
public:
    using Answer = std::function<void(Boutique)>;
    ImmoFactureSettingsPage(ImmoUiSources sources, ShopSettingsService& service, const ImmoFactureSettingsScreen::Args& args,
                            Navigator& nav, Answer answer, QWidget* parent = nullptr);
    ~ImmoFactureSettingsPage() override;

    ImmoFactureSettingsState& state() const { return *state_; }
    Card* stampPreview() const { return preview_; }
    // Whether the preview shows a picture (else its invitation to pick one).
    bool showsStamp() const;
    void pickStamp();
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStamp();
    void finish(const Boutique& saved);

    ImmoUiSources sources_;
    std::shared_ptr<ImmoFactureSettingsState> state_;
    FormState* fields_;
    Answer answer_;
    Card* preview_ = nullptr;
    QLabel* picture_ = nullptr;
    QWidget* placeholder_ = nullptr;
    QWidget* footer_ = nullptr;
};

// Registers the sheet for nav.open<ImmoFactureSettingsScreen> when the sources hold the shop
// settings' writer.
void registerImmoFactureSettingsScreen(ImmoUiSources sources);
