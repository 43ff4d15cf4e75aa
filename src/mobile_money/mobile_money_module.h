#pragma once

#include "module/module.h"

// A shop's mobile-money payments and payouts, written by the back end.
Module mobileMoneyModule();
