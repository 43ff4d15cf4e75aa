#pragma once

#include "session/boutique.h"
#include "stock_control/stock_control_sources.h"

#include <QPointer>
#include <QWidget>

class BottomSheet;
class EntrepotWizardFrame;
class FormDialog;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QVBoxLayout;
class ToastCenter;
class TransfertCreateWizardState;

// The source shop's request of a transfer in three steps over its state: the destination, the
// products with their quantities, then the summary and a note. Its texts are fixed French ones.
class TransfertCreateWizard : public QWidget {
    Q_OBJECT
public:
    TransfertCreateWizard(StockControlSources sources, ToastCenter& toasts, Boutique source, QWidget* parent = nullptr);

    // The wizard in a bottom sheet of 90 % of the window's height over context's window; it
    // closes with true once the transfer is created, with the success toast.
    static BottomSheet* open(StockControlSources sources, ToastCenter& toasts, Boutique source, QWidget* context);

    TransfertCreateWizardState& state() { return *state_; }
    EntrepotWizardFrame* frame() const { return frame_; }
    QListView* productList() const { return list_; }
    // The taps of the product rows (the row, its quantity pill) and of the main button, reached
    // by tests and renders; the quantity dialog opened, if any.
    void tapProduct(int row);
    void tapQuantity(int row);
    void primary();
    void back();
    FormDialog* quantityDialog() const;

signals:
    void closeRequested();
    void created();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void refresh();
    // True when the step changed since the last build.
    bool rebuildHeader();
    void buildShops();
    void buildProducts();
    void refreshProducts();
    void buildCategories();
    void buildFinalization();
    void askQuantity(int row, bool editing);

    TransfertCreateWizardState* state_;
    ToastCenter& toasts_;
    QVBoxLayout* outer_;
    QWidget* header_ = nullptr;
    EntrepotWizardFrame* frame_;
    QListView* list_ = nullptr;
    QLabel* productsSubtitle_ = nullptr;
    QLabel* countPill_ = nullptr;
    QLineEdit* search_ = nullptr;
    QBoxLayout* filters_ = nullptr;
    QComboBox* categories_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QWidget* summary_ = nullptr;
    QWidget* busySpinner_ = nullptr;
    QPointer<QWidget> dialog_;
    QWidget* shopsBox_ = nullptr;
    int headerStep_ = -1;
    QString shopsBuilt_;
    int categoriesBuilt_ = -1;
};
