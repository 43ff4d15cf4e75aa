#pragma once

#include "module/module.h"

// The restaurant floor, its bookings and the kitchen's tickets.
Module restaurantModule();
