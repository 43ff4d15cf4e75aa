#pragma once

#include "module/module.h"

// The Facebook login's collections with their access on the shared server: both written by the
// back end alone.
Module metaModule();
