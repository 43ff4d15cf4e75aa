#pragma once

#include "module/module.h"

// The restaurant floor and its bookings.
Module sellingModule();
