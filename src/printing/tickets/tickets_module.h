#pragma once

#include "module/module.h"

// What the kitchen already got of each order line.
Module ticketsModule();
