#pragma once

#include <QString>

#include <array>

// The social hub's sections, in the order every list of them follows.
enum class SocialHubSection { overview, share, promotions, meta, campaigns, referral, calendar, analytics };

namespace SocialHubSections {
const std::array<SocialHubSection, 8>& all();
// The stored and routed name: "overview", "share", ...
QString name(SocialHubSection section);
// "social_hub_menu_" followed by the name.
QString labelKey(SocialHubSection section);
// The same glyph wherever the section is shown.
QString icon(SocialHubSection section);
// A route's "section" text, trimmed and compared without case; the dashboard for anything else.
SocialHubSection fromName(const QString& text);
}  // namespace SocialHubSections
