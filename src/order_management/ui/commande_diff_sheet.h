#pragma once

#include "order_management/commande_diff.h"
#include "ui/bottom_sheet.h"

// The comparison of an edited order with the version it replaced: 95 % of the window's height,
// the four sections side by side ("original" on the left, "Avoir" on the right, a changed row
// in red), and a full-width "close" button. Read-only.
class CommandeDiffSheet : public BottomSheet {
    Q_OBJECT
public:
    // current must carry its original version.
    CommandeDiffSheet(const Commande& current, const QString& devise, QWidget* host = nullptr);
};
