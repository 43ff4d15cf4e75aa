#pragma once

#include "module/module.h"

// The truck collections with their access on the shared server and their write rights.
Module trucksModule();
