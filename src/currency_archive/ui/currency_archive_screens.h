#pragma once

class CurrencyChangeArchiveService;

// The archive's screens: the hub under its module route, over the shop's archives.
void registerCurrencyArchiveRoutes(const CurrencyChangeArchiveService& archives);
