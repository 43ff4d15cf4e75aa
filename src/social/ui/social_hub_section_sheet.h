#pragma once

#include "social/social_hub_section.h"

#include <functional>

class BottomSheet;
class QWidget;

// The phone's list of the hub's eight sections over host, the current one checked; a tap
// hands the section to onSelect, then closes the sheet.
BottomSheet* showSocialHubSectionSheet(QWidget* host, std::function<void(SocialHubSection)> onSelect, SocialHubSection current);
