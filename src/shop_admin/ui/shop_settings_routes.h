#pragma once

#include "session/boutique.h"

#include <QString>

class CurrencyArchiveDialogs;
class FilePicker;
class Navigator;
class QWidget;
class ShopSettingsService;
class ToastCenter;
class WriteGuardService;

// The settings sheets of a shop, by name, so that the pages that show a shop open them.
enum class ShopSettingsSheet { otherSettings, invoiceFooter, bank, currency, djomy, whatsapp, sms };

// What the sheets are given, made once in the application's wiring.
struct ShopSettingsUi {
    ShopSettingsService& service;
    CurrencyArchiveDialogs& dialogs;
    WriteGuardService& guard;  // the credentials sheets read the shop's own document through it
    // The deployment's Graph API host, which the WhatsApp settings' API address is built on.
    QString metaGraphHost;
    ToastCenter& toasts;
    FilePicker& picker;  // the invoice footer's signature picture
};

namespace ShopSettingsSheets {
// Opens the sheet over host; the freshest local copy of the shop for the general sheets, its own
// document for the credentials.
void open(const ShopSettingsUi& ui, QWidget* host, const Boutique& shop, ShopSettingsSheet sheet, Navigator* nav);
}  // namespace ShopSettingsSheets

// A page that opens one sheet for a shop and leaves when the sheet closes.
struct ShopSettingsSheetRoute {
    static inline const QString route = QStringLiteral("shop_settings_sheet");
    Boutique shop;
    ShopSettingsSheet sheet = ShopSettingsSheet::otherSettings;
};

void registerShopSettingsRoutes(ShopSettingsUi ui);
