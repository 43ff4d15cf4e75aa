#pragma once

#include "module/module.h"

// The social area's collections with their access on the shared server and their write rights.
Module socialModule();
