#pragma once

#include "cash/currency_archive_support.h"

class ProduitImageLoader;
struct CashDevice;
namespace platform {
class FileStorage;
}
class FilePicker;
class ToastCenter;

// The expenses screen under the route "depenses" and the expense types page under
// "type_mouvement_cash" (its arguments: the shop), on the application's till; an archive's
// movements are read through archiveRows; receipts are picked through picker, kept in files
// (none: not kept) and shown through images.
void registerExpensesRoutes(const CashDevice& till, ProduitImageLoader& images, ToastCenter& toasts, FilePicker& picker,
                            CurrencyArchiveSupport::RowsLoader archiveRows = {},
                            platform::FileStorage* files = nullptr);
