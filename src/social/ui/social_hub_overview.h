#pragma once

#include "social/presence_en_ligne_page_state.h"

#include <QWidget>

#include <functional>

class SocialHubQuickActionsGrid;

// The hub's dashboard: the reminder of products not yet shared, the readiness checklist and the
// two grids of quick actions, drawn from the state as it stands.
class SocialHubOverview : public QWidget {
    Q_OBJECT
public:
    SocialHubOverview(const PresenceEnLignePageState& state, std::function<void(PresenceEnLignePageState::QuickAction)> onAction,
                      QWidget* parent = nullptr);
    SocialHubQuickActionsGrid* firstGrid() const { return first_; }
    SocialHubQuickActionsGrid* secondGrid() const { return second_; }

private:
    SocialHubQuickActionsGrid* first_ = nullptr;
    SocialHubQuickActionsGrid* second_ = nullptr;
};
