/*
 * Maps the hub's sections to their names, label keys and icons, and maps a name back to its
 * section. The names are the base of the rest: label keys are built from them and the reverse
 * lookup compares against them.
 */
#include "social/social_hub_section.h"

namespace SocialHubSections {

// This list is written by hand beside the enum. A new section needs an entry here, a larger array
// size and a case in both switches, and fromName finds only what is listed.
const std::array<SocialHubSection, 8>& all() {
    using S = SocialHubSection;
    static const std::array<SocialHubSection, 8> sections{S::overview, S::share,    S::promotions, S::meta,
                                                          S::campaigns, S::referral, S::calendar,  S::analytics};
    return sections;
}

// Names must stay in lower case, because fromName lower-cases its input before comparing.
QString name(SocialHubSection section) {
    switch (section) {
    case SocialHubSection::overview: return QStringLiteral("overview");
    case SocialHubSection::share: return QStringLiteral("share");
    case SocialHubSection::promotions: return QStringLiteral("promotions");
    case SocialHubSection::meta: return QStringLiteral("meta");
    case SocialHubSection::campaigns: return QStringLiteral("campaigns");
    case SocialHubSection::referral: return QStringLiteral("referral");
    case SocialHubSection::calendar: return QStringLiteral("calendar");
    case SocialHubSection::analytics: return QStringLiteral("analytics");
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return QStringLiteral("overview");
}

QString labelKey(SocialHubSection section) { return QStringLiteral("social_hub_menu_") + name(section); }

QString icon(SocialHubSection section) {
    switch (section) {
    case SocialHubSection::overview: return QStringLiteral("dashboard");
    case SocialHubSection::share: return QStringLiteral("share");
    case SocialHubSection::promotions: return QStringLiteral("local_offer");
    case SocialHubSection::meta: return QStringLiteral("language");
    case SocialHubSection::campaigns: return QStringLiteral("campaign");
    case SocialHubSection::referral: return QStringLiteral("card_giftcard");
    case SocialHubSection::calendar: return QStringLiteral("calendar");
    case SocialHubSection::analytics: return QStringLiteral("trending_up");
    }
    return QStringLiteral("dashboard");
}

// " Calendar " is trimmed and lowered to "calendar" and finds its section, while an empty or
// unknown text gives the overview.
SocialHubSection fromName(const QString& text) {
    const QString wanted = text.trimmed().toLower();
    for (SocialHubSection s : all())
        if (name(s) == wanted) return s;
    return SocialHubSection::overview;
}

}  // namespace SocialHubSections
