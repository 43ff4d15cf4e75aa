#pragma once

class BoutiqueNotificationService;

// The notifications page.
void registerNotificationRoutes(BoutiqueNotificationService& service);
