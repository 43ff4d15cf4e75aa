#pragma once

#include "cash/cash_device.h"
#include "expenses/type_mouvement_cash.h"
#include "session/boutique.h"
#include "ui/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class MessageBoxDialog;
class ModulePageFrame;
class Navigator;
class QLabel;
class QListView;
class QPushButton;
class TypeMouvementCashPageState;
class ToastCenter;

// A shop's expense types: the grid of cards (one column on a phone, four otherwise), the add
// button and the add and rename sheet for those who may, deletion after a confirmation.
class TypeMouvementCashPage : public QWidget {
    Q_OBJECT
public:
    TypeMouvementCashPage(CashDevice device, Boutique shop, ToastCenter& toasts, Navigator& nav, QWidget* parent = nullptr);
    ~TypeMouvementCashPage() override;

    TypeMouvementCashPageState& state() const { return *state_; }
    QListView* grid() const { return grid_; }
    int columns() const { return columns_; }
    QPushButton* addButton() const { return fab_; }

    // The add sheet, or the rename sheet of a type.
    BottomSheet* openSheet(const std::optional<TypeMouvementCash>& renamed = std::nullopt);
    BottomSheet* sheet() const { return sheet_; }
    MessageBoxDialog* askDelete(const TypeMouvementCash& type);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    QCoro::Task<void> saveSheet();
    QCoro::Task<void> removeType(TypeMouvementCash type);

    TypeMouvementCashPageState* state_;
    ToastCenter& toasts_;
    ModulePageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
    QListView* grid_ = nullptr;
    QPushButton* fab_ = nullptr;
    QPointer<BottomSheet> sheet_;
    int columns_ = 4;
};
