#pragma once

#include <QString>

#include <optional>

// Which of the shop's Facebook page and Instagram account are connected, and their names, as
// the set-up sheet and the status card show them.
struct MetaApiSetupStatus {
    bool facebookConnected = false;  // a page is stored and, when tokens are, answered its test
    bool instagramConnected = false;
    std::optional<QString> pageName;
    std::optional<QString> instagramUser;

    bool ready() const { return facebookConnected && instagramConnected; }
    bool operator==(const MetaApiSetupStatus&) const = default;
};
