#pragma once

// The warehouses screen (the shell's "entrepots" route, replacing its placeholder) and the
// pages it opens.
void registerWarehouseRoutes();
