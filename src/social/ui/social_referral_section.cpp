#include "social/ui/social_referral_section.h"

SocialReferralSection::SocialReferralSection(SocialUiSources sources, Boutique shop, QWidget* parent) : QWidget(parent) {
    (void)sources;
    (void)shop;
}
