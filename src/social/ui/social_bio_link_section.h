#pragma once

#include "session/boutique.h"
#include "social/ui/social_routes.h"

#include <QWidget>

#include <memory>

class QBoxLayout;
class SocialBioLinkSectionState;
class SocialPresenceService;
class SocialShareService;

// The bio-link card, with the text to paste into a profile in a box of the shop's colour, copied or shared.
class SocialBioLinkSection : public QWidget {
    Q_OBJECT
public:
    SocialBioLinkSection(SocialUiSources sources, Boutique shop, QWidget* parent = nullptr);
    SocialBioLinkSection(const SocialPresenceService& presence, SocialShareService& share, Boutique shop, QWidget* parent = nullptr);
    ~SocialBioLinkSection() override;
    SocialBioLinkSectionState& state() const { return *state_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<SocialBioLinkSectionState> state_;
    QBoxLayout* buttons_ = nullptr;
};
