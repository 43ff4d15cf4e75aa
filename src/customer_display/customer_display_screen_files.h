#pragma once

#include "customer_display/customer_display_target.h"
#include "platform/dorvik_shared_storage.h"

#include <optional>

// The launcher's shared files: the screen the display is asked to stand on, the screen the
// cashier picked once, and whether the display opens when the till starts.
namespace CustomerDisplayScreenFiles {

inline const QString screenFile = QStringLiteral("customer_display_screen");
inline const QString prefFile = QStringLiteral("customer_display_screen_pref");
inline const QString launchOnStartupFile = QStringLiteral("customer_display_launch_on_startup");

// {"id", "at"}: every write is a new publication, even of the same id.
struct Publication {
    QString id;
    qint64 at = 0;
    bool operator==(const Publication&) const = default;
};
void publishScreen(const platform::DorvikSharedStorage& storage, const QString& id, qint64 nowMs);
// None when the file is missing, empty or no JSON object; never throws.
std::optional<Publication> readPublication(const platform::DorvikSharedStorage& storage);

// The remembered screen; throws as the store does.
void rememberScreen(const platform::DorvikSharedStorage& storage, const CustomerDisplayTarget& target);
// The remembered screen among the connected ones: by id first, else by name (white space
// trimmed); none when nothing matches or the file cannot be read.
std::optional<CustomerDisplayTarget> matchSavedScreen(const platform::DorvikSharedStorage& storage,
                                                      const CustomerDisplayTargets& targets);

// "false" (white space trimmed) or a JSON false says no; a missing file, or any other content,
// says yes.
bool launchOnStartup(const platform::DorvikSharedStorage& storage);
void setLaunchOnStartup(const platform::DorvikSharedStorage& storage, bool on);

}  // namespace CustomerDisplayScreenFiles
