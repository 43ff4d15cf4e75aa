#pragma once

#include "ledger/ledger_batch.h"
#include "session/boutique.h"
#include "stock_control/stock_control_sources.h"
#include "stock_control/ui/inventaire_scan_line_delegate.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class BarcodeWedgeFilter;
class BottomSheet;
class Chip;
class FormDialog;
class InventaireScanSheetState;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ToastCenter;

// Counting one shop's floor or one of its warehouses with a barcode reader: the location, the
// reader's hint (this build has no camera), the banners, a card per counted line, the note and
// the save, over its state. Codes come from the wedge reader while the sheet is on top, and by hand.
class InventaireScanSheet : public QWidget {
    Q_OBJECT
public:
    InventaireScanSheet(StockControlSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner, Boutique shop,
                        QWidget* parent = nullptr, std::optional<LedgerCommitter> committer = std::nullopt);
    ~InventaireScanSheet() override;

    // The sheet over context's window, 96 % of its height under 700 pixels of width and 92 %
    // past it; onClosed(true) once the count is saved (after the success toast), false when
    // closed or cancelled.
    static BottomSheet* open(StockControlSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner, Boutique shop,
                             QWidget* context, std::function<void(bool saved)> onClosed = {},
                             std::optional<LedgerCommitter> committer = std::nullopt);

    InventaireScanSheetState& state() { return *state_; }
    // The dialog the state's question is shown in, if any.
    FormDialog* dialog() const;
    QListView* lineList() const { return list_; }
    bool compactLines() const { return delegate_->compact(); }
    // A tap on a line's part, as the list's taps land.
    void tapLine(int row, InventaireScanLineDelegate::Part part);

signals:
    void closeRequested();
    void savedAndDone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* outer);
    void buildLocation(QVBoxLayout* outer);
    void buildFooter(QVBoxLayout* outer);
    void refresh();
    void rebuildLines();
    void syncDialog();

    InventaireScanSheetState* state_;
    ToastCenter& toasts_;
    QToolButton* codeButton_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    Chip* rayonChip_ = nullptr;
    Chip* entrepotChip_ = nullptr;
    QWidget* entrepotBox_ = nullptr;
    QComboBox* entrepots_ = nullptr;
    QProgressBar* loading_ = nullptr;
    QWidget* attachBanner_ = nullptr;
    QLabel* attachText_ = nullptr;
    QLabel* feedback_ = nullptr;
    QListView* list_ = nullptr;
    InventaireScanLineDelegate* delegate_ = nullptr;
    QLabel* empty_ = nullptr;
    QLineEdit* note_ = nullptr;
    QLabel* total_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    QPointer<FormDialog> dialog_;
    int shownQuestion_ = -1;
    int entrepotsBuilt_ = -1;
    int subscription_ = 0;
    QPointer<BarcodeWedgeFilter> scanner_;
};
