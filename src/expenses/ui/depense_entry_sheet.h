#pragma once

#include "expenses/ui/depense_entry_form.h"

#include <functional>
#include <memory>

class BottomSheet;
class QColor;
class QString;
class FilePicker;
class ProduitImageLoader;
class QWidget;
class ToastCenter;

// The expense screen's sheets: their frame, the new-operation choice and a form's sheet.
namespace DepenseEntrySheet {

// The frame of the page's sheets: on phones the window's width and at most 92 % of its height,
// elsewhere at most 560 wide and 86 % of the height; not dismissed by a tap outside.
BottomSheet* wrap(QWidget* content, QWidget* host, bool expand = true);
// One tinted choice row of the page's sheets: its icon (on a tile of the colour when asked),
// title, subtitle and arrow; the whole row is the tap target.
QWidget* actionChoice(const QColor& color, const QString& icon, std::function<void()> onTap, const QString& subtitle,
                      const QString& title, const QString& name, bool iconTile = false);
// The choice of the floating button: an expense or a cash entry.
BottomSheet* showActionSheet(QWidget* host, std::function<void()> onExpense, std::function<void()> onCashEntry);
// The form of one opening in its sheet; onDone hears the outcome once the sheet is handled.
BottomSheet* show(QWidget* host, std::shared_ptr<DepenseEntryState> state, FilePicker& picker, ToastCenter& toasts,
                  ProduitImageLoader& images, DepenseEntryForm::Done onDone);

}  // namespace DepenseEntrySheet
