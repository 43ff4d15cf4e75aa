#pragma once

#include "hr/ui/hr_ui_sources.h"
#include "session/boutique.h"

#include <QWidget>

class ModulePageFrame;
class Navigator;
class PointageDevicesPageState;
class QPushButton;

// The company's biometric terminals: the setup steps, then the live list of tiles; who may
// manage them adds one with the floating button and opens a tile's form.
class PointageDevicesPage : public QWidget {
    Q_OBJECT
public:
    PointageDevicesPage(HrUiSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);
    ~PointageDevicesPage() override;

    PointageDevicesPageState& state() const { return *state_; }
    // As a tap on the floating button or on a tile does.
    void openForm(int row = -1);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    HrUiSources sources_;
    Navigator& nav_;
    PointageDevicesPageState* state_;
    ModulePageFrame* frame_ = nullptr;
    QPushButton* fab_ = nullptr;
};
