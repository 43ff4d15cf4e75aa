#pragma once

#include <QString>

#include <functional>

class QWidget;

// The checkout look's sheet pieces, shared by the sheets of other screens.
namespace CheckoutUiTheme {

struct SheetOptions {
    bool compact = false;  // smaller icon, type and buttons, for phones and dense sheets
    bool busy = false;     // while saving neither button responds
};

// The header row of a bottom sheet: the icon in a tinted square, the title on one line.
QWidget* sheetHeader(const QString& icon, const QString& title, SheetOptions options = {});
// An outlined cancel button (one share of the width) beside a filled green confirm button
// (two shares), above the bottom inset.
QWidget* sheetActions(const QString& cancelText, std::function<void()> onCancel, std::function<void()> onConfirm,
                      const QString& confirmText, SheetOptions options = {});

}  // namespace CheckoutUiTheme
