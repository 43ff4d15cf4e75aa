#pragma once

#include "expenses/ui/depense_entry_form.h"

#include <functional>
#include <memory>

class BottomSheet;
class JustificatifPicker;
class ProduitImageLoader;
class QWidget;

// The expense screen's sheets: their frame, the new-operation choice and a form's sheet.
namespace DepenseEntrySheet {

// The frame of the page's sheets: on phones the window's width and at most 92 % of its height,
// elsewhere at most 560 wide and 86 % of the height; not dismissed by a tap outside.
BottomSheet* wrap(QWidget* content, QWidget* host, bool expand = true);
// The choice of the floating button: an expense or a cash entry.
BottomSheet* showActionSheet(QWidget* host, std::function<void()> onExpense, std::function<void()> onCashEntry);
// The form of one opening in its sheet; onDone hears the outcome once the sheet is handled.
BottomSheet* show(QWidget* host, std::shared_ptr<DepenseEntryState> state, JustificatifPicker& picker,
                  ProduitImageLoader& images, DepenseEntryForm::Done onDone);

}  // namespace DepenseEntrySheet
