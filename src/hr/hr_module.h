#pragma once

#include "module/module.h"

// The HR collections with their access on the shared server and their write rights.
Module hrModule();
