#pragma once

#include "meta/ui/meta_ui_sources.h"
#include "session/boutique.h"

#include <QWidget>

#include <functional>

class MetaApiStatusCardState;
class QVBoxLayout;

// The compact summary of a shop's Meta connection that the hubs embed: which page and which
// Instagram account are connected, with a way into the set-up and the page information sheets.
class MetaApiStatusCard : public QWidget {
    Q_OBJECT
public:
    MetaApiStatusCard(MetaUiSources sources, Boutique shop, std::function<void()> onChanged, bool compact,
                      QWidget* parent = nullptr);
    ~MetaApiStatusCard() override;

    MetaApiStatusCardState& state() { return *state_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void rebuild();

    MetaUiSources sources_;
    bool compact_;
    MetaApiStatusCardState* state_;
    QVBoxLayout* body_;
    bool started_ = false;
};
