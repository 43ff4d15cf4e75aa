#pragma once

#include "shell/shop_selection.h"

#include <QPointer>

#include "ui/bottom_sheet.h"
class QWidget;

// The shop sheet of the shop selection, drawn over the window of its context widget.
class ShopSheet : public ShopSheetPresenter {
public:
    explicit ShopSheet(QWidget* context) : context_(context) {}
    void showShopSheet(const std::vector<Boutique>& shops, std::function<void(const Boutique&)> onPick,
                       std::function<void()> onQuit, std::function<void()> onDismissed) override;
    void closeShopSheet() override;
    bool shopSheetOpen() const override;
    BottomSheet* sheet() const { return sheet_; }

private:
    QPointer<QWidget> context_;
    QPointer<BottomSheet> sheet_;
};
