#pragma once

#include "session/boutique.h"
#include "shop_admin/stored_secrets.h"

#include <QByteArray>

#include <functional>
#include <optional>

class BottomSheet;
class CurrencyArchiveDialogs;
class Navigator;
class QWidget;
class FilePicker;
class ShopSettingsService;
class ToastCenter;
class WriteGuardService;

// The seven settings sheets of a shop, each saved through the settings service.
namespace ShopSettingsSheets {

// Give each the freshest copy of the shop the device holds.
BottomSheet* showOtherSettings(ShopSettingsService& service, ToastCenter& toasts, QWidget* host, const Boutique& shop);
// picker: where the signature picture is chosen.
BottomSheet* showInvoiceFooter(ShopSettingsService& service, ToastCenter& toasts, QWidget* host, const Boutique& shop,
                               FilePicker& picker);
BottomSheet* showBank(ShopSettingsService& service, ToastCenter& toasts, QWidget* host, const Boutique& shop);
BottomSheet* showCurrency(ShopSettingsService& service, CurrencyArchiveDialogs& dialogs, ToastCenter& toasts, QWidget* host, const Boutique& shop);

// The credential sheets need to know which secrets the shop's own document holds (never the
// secrets themselves, to no field): give it, or let openCredentialSheet read the document first.
BottomSheet* showDjomySettings(ShopSettingsService& service, ToastCenter& toasts, QWidget* host, const Boutique& shop, StoredSecrets stored);
// The Meta connection opens through nav; metaGraphHost: the deployment's Graph API host.
BottomSheet* showWhatsApp(ShopSettingsService& service, ToastCenter& toasts, QWidget* host, const Boutique& shop, StoredSecrets stored,
                          const QString& metaGraphHost, Navigator* nav);
BottomSheet* showSms(ShopSettingsService& service, ToastCenter& toasts, QWidget* host, const Boutique& shop, StoredSecrets stored);
enum class CredentialSheet { djomy, whatsapp, sms };
void openCredentialSheet(ShopSettingsService& service, WriteGuardService& guard, ToastCenter& toasts, QWidget* host,
                         const Boutique& shop, CredentialSheet which, const QString& metaGraphHost, Navigator* nav = nullptr);

}  // namespace ShopSettingsSheets
