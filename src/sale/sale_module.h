#pragma once

#include "module/module.h"

// A shop's coupons of the social networks.
Module saleModule();
