#pragma once

#include "module/module.h"

// The selling screen's indexes on the restaurant floor it reads.
Module sellingModule();
