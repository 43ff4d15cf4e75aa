#pragma once

#include <QString>

#include <array>

// The target groups of a campaign, in the order the screens list them.
enum class SocialClientSegment { allWithPhone, inactive30Days, inactive60Days, recentBuyers30Days, topBuyers };

inline constexpr std::array<SocialClientSegment, 5> kSocialClientSegments{
    SocialClientSegment::allWithPhone, SocialClientSegment::inactive30Days, SocialClientSegment::inactive60Days,
    SocialClientSegment::recentBuyers30Days, SocialClientSegment::topBuyers};

// The stored name ("inactive30Days") and the label's translation key.
QString socialSegmentName(SocialClientSegment segment);
QString socialSegmentLabelKey(SocialClientSegment segment);
