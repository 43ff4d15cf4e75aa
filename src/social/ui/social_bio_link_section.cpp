#include "social/ui/social_bio_link_section.h"

SocialBioLinkSection::SocialBioLinkSection(SocialUiSources sources, Boutique shop, QWidget* parent) : QWidget(parent) {
    (void)sources;
    (void)shop;
}
