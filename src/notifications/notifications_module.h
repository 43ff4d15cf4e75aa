#pragma once

#include "module/module.h"

// The shops' notifications and the devices' push tokens.
Module notificationsModule();
