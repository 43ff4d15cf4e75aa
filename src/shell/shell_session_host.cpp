/*
 * A cross-cast finds the session on navigators that also implement ShellSessionHost.
 */
#include "shell/shell_session_host.h"

#include "foundation/navigator.h"

const SessionServices* shellSessionOf(Navigator& nav) {
    auto* host = dynamic_cast<ShellSessionHost*>(&nav);
    return host ? host->shellSession() : nullptr;
}
