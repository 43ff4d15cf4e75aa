#pragma once

#include "module/module.h"

// The defective returns' collection, its indexes, access and write rights.
Module stockControlModule();
