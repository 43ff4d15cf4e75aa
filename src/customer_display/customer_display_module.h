#pragma once

#include "module/module.h"

// Remote customer displays: each till's session and pairing code, and the displays' tokens.
Module customerDisplayModule();
