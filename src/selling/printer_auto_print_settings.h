#pragma once

// The switches belong to the printing area; the selling screen reads them from there.
#include "printing/printer_auto_print_settings.h"
