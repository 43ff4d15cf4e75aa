#pragma once

#include "module/module.h"

// The kitchen's tickets.
Module restaurantModule();
