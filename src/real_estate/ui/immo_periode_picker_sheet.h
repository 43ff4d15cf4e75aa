#pragma once

#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "ui/module_sheet_page.h"

#include <functional>
#include <memory>

class ImmoPeriodePickerState;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Chip;
class TapField;

// The period picker on the navigator's stack: white, 85 % of the window high, no cancel (a tap
// outside dismisses it). The lease's open periods as cards, or a free period between two dates
// with its amount; a card or "Utiliser cette période" answers the period and leaves.
class ImmoPeriodePickerSheet : public ModuleSheetPage {
    Q_OBJECT
public:
    using Answer = std::function<void(ProchainePeriodePaiement)>;
    static constexpr double kHeightFactor = 0.85;

    ImmoPeriodePickerSheet(ImmoUiSources sources, const ImmoPeriodePickerScreen::Args& args, Navigator& nav, Answer answer,
                           QWidget* parent = nullptr);
    ~ImmoPeriodePickerSheet() override;

    ImmoPeriodePickerState& state() const { return *state_; }
    // What a tap on a card or on the confirm button does.
    void choose(const ProchainePeriodePaiement& periode);
    void confirmLibre();
    QPushButton* confirmButton() const { return confirm_; }
    TapField* debutField() const { return debut_; }
    TapField* finField() const { return fin_; }

protected:
    int sheetHeight() const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void redraw();
    QWidget* listMode();
    QWidget* freeMode();
    QWidget* periodCard(const ProchainePeriodePaiement& p);
    void pickDate(bool start);
    void leave();

    std::unique_ptr<ImmoPeriodePickerState> state_;
    Answer answer_;
    Chip* listChip_ = nullptr;
    Chip* freeChip_ = nullptr;
    QLabel* error_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    QPushButton* confirm_ = nullptr;
    TapField* debut_ = nullptr;
    TapField* fin_ = nullptr;
    bool leaving_ = false;
};

// Registers the picker for nav.open<ImmoPeriodePickerScreen>; the sources outlive it.
void registerImmoPeriodePickerScreen(ImmoUiSources sources);
