#pragma once

#include "module/module.h"

// A shop's suppliers, purchase orders, direct supplier deliveries and their trail.
Module suppliersModule();
