#pragma once

#include "meta/meta_api_setup_sheet_state.h"
#include "meta/ui/meta_ui_sources.h"
#include "session/boutique.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

// The set-up sheet's content over its state: the header, the two step chips, the Facebook and
// Instagram step cards and the all-ready box; a spinner while loading, the failure with a retry.
// The bottom sheet and the route's page both show it.
class MetaApiSetupView : public QWidget {
    Q_OBJECT
public:
    // onClose: the header's close button; none hides it (the route's page has its own back).
    MetaApiSetupView(MetaUiSources sources, Boutique shop, std::function<void()> onChanged, std::function<void()> onClose,
                     QWidget* parent = nullptr);
    // Over a state the caller made (the tests' own ports).
    MetaApiSetupView(MetaUiSources sources, MetaApiSetupSheetState* state, std::function<void()> onClose, QWidget* parent = nullptr);

    ~MetaApiSetupView() override;

    MetaApiSetupSheetState& state() { return *state_; }
    // Loads the status: once when shown first.
    void start();

private:
    void init();
    void rebuild();
    QWidget* stepsRow();
    QWidget* facebookCard();
    QWidget* instagramCard();

    MetaUiSources sources_;
    MetaApiSetupSheetState* state_;
    std::function<void()> onClose_;
    QVBoxLayout* body_;
};

// The state's ports over the view kit: the page chooser and the confirmation over host.
MetaApiSetupSheetState::Ports metaApiSetupPorts(QWidget* host);
