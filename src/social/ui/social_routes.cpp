#include "social/ui/social_routes.h"

void registerSocialRoutes(SocialUiSources sources) {
    (void)sources;
}
