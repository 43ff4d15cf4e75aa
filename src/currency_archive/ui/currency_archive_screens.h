#pragma once

class CurrencyChangeArchiveService;

// The archive's screens: the hub under its module route.
void registerCurrencyArchiveRoutes(CurrencyChangeArchiveService& archives);
