#pragma once

#include "session/boutique.h"
#include "social/ui/social_routes.h"

#include <QWidget>

// The referral programme's card, with its switch, reward, code and tracked link, shared or copied.
class SocialReferralSection : public QWidget {
    Q_OBJECT
public:
    SocialReferralSection(SocialUiSources sources, Boutique shop, QWidget* parent = nullptr);
};
