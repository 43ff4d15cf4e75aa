#pragma once

// The notifications page, and the order list's placeholder with its bell (it replaces the
// shell's, so it registers after it).
void registerNotificationRoutes();
