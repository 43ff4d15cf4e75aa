#pragma once

#include "module/module.h"

// The storefront's collections with their access on the shared server and their write rights.
Module storefrontModule();
