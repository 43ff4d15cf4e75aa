#pragma once

#include "module/module.h"

// A shop's currency-change archives and their four row subcollections: their access on the
// shared server, their write rights and the hub's index.
Module currencyArchiveModule();
