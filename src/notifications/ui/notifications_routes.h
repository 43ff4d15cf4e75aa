#pragma once

// The notifications page.
void registerNotificationRoutes();
