#pragma once

// The printers page under the settings route, for users holding the printer right.
void registerPrintingRoutes();
