#pragma once

#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_ui_sources.h"

#include <QWidget>

#include <functional>
#include <memory>

class ImmoBienSheetState;
class Navigator;
class QComboBox;
class QScrollArea;
class QVBoxLayout;

// A property's sheet, 90 % of the window high on the navigator's stack: its header on the
// module's gradient, its figures, characteristics, description, location, tenant (chosen here by
// those who may modify properties) and photos, and the lease and edit actions. A tap outside
// closes it; each change made from it runs the opener's onChanged.
class ImmoBienSheetPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeightFactor = 0.90;
    ImmoBienSheetPage(ImmoUiSources sources, const ImmoBienSheetScreen::Args& args, Navigator& nav, QWidget* parent = nullptr);
    ~ImmoBienSheetPage() override;

    ImmoBienSheetState& state() const { return *state_; }
    QWidget* panel() const { return panel_; }
    // The tenant drop-down's entry chosen (0: none).
    void chooseTenant(int choice);
    // Each closes the sheet first.
    void createContrat();
    void editBien();
    void closeSheet();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void rebuild();
    void loadTenants();
    void rebuildTenantArea();
    QWidget* header();
    QWidget* figures();
    QWidget* tenantCard();
    QWidget* photos();
    QWidget* actions();
    void place();

    ImmoUiSources sources_;
    Navigator& nav_;
    Boutique shop_;
    std::optional<BienImmobilier> immeuble_;
    std::function<void()> onChanged_;
    std::shared_ptr<ImmoBienSheetState> state_;
    QWidget* panel_;
    QVBoxLayout* headerSlot_;
    QScrollArea* scroll_;
    QVBoxLayout* tenantArea_ = nullptr;
    bool closing_ = false;
};

void registerImmoBienSheetScreen(ImmoUiSources sources);
