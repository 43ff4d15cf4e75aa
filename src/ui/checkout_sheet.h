#pragma once

#include "ui/bottom_sheet.h"

// A bottom sheet of the checkout: the whole width on a phone, a fixed width centred on larger
// windows. Phone-ness is read from the window the sheet covers.
class CheckoutSheet : public BottomSheet {
    Q_OBJECT
public:
    CheckoutSheet(QWidget* host, double heightFactor, int desktopWidth);
    bool mobile() const;
    static bool mobileWindow(const QWidget* window);

protected:
    void layoutContent() override;

private:
    int desktopWidth_;
};
