#pragma once

#include "module/module.h"

// Cash sessions with their transactions, and a currency change's archives.
Module cashModule();
