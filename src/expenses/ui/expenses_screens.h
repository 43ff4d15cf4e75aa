#pragma once

#include "cash/currency_archive_support.h"
#include "shell/screens_face.h"

class ProduitImageLoader;
struct CashDevice;
namespace platform {
class FileStorage;
}
class FilePicker;
class ToastCenter;

// The expenses screens: the drawer's cash movements and their tab.
ScreensFace expensesScreens(const CashDevice& till, ProduitImageLoader& images, ToastCenter& toasts, FilePicker& picker,
                            CurrencyArchiveSupport::RowsLoader archiveRows, platform::FileStorage* files);
