#pragma once

#include "module/module.h"

// Stock movements, lots, warehouses and their stock rows, transfers and inventories.
Module stockModule();
