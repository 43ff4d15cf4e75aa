#include "currency_archive/ui/currency_archive_screens.h"

void registerCurrencyArchiveRoutes(CurrencyChangeArchiveService&) {}
