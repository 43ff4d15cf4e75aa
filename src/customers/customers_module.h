#pragma once

#include "module/module.h"

// The deposits and withdrawals of customers' prepaid accounts.
Module customersModule();
