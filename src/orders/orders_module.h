#pragma once

#include "module/module.h"

// Orders, their drafts, customers, saved cart lines and an online order's delivery.
Module ordersModule();
