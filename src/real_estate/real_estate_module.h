#pragma once

#include "module/module.h"

// The real-estate collections with their access on the shared server and their write rights.
Module realEstateModule();
