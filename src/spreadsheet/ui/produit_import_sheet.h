#pragma once

#include "session/boutique.h"
#include "spreadsheet/produit_import_state.h"

#include <QWidget>

#include <memory>

class BottomSheet;
class FilePicker;
class QProgressBar;
class QVBoxLayout;
class ToastCenter;

// The product import sheet over its state: the step bar, then the current step (the file, the
// columns, the preview and import).
class ProduitImportSheet : public QWidget {
    Q_OBJECT
public:
    // picker: null for the desktop's file dialog.
    ProduitImportSheet(ExcelService service, Boutique shop, ToastCenter& toasts, std::shared_ptr<FilePicker> picker = {},
                       QWidget* parent = nullptr);
    ~ProduitImportSheet() override;

    // Opens the sheet, 90 % of the window tall, at step 0 with no file.
    static BottomSheet* open(QWidget* host, ExcelService service, Boutique shop, ToastCenter& toasts,
                             std::shared_ptr<FilePicker> picker = {});

    ProduitImportState& state() { return *state_; }
    QProgressBar* stepBar() const { return stepBar_; }
    void pickFile();
    void importProduits();

private:
    void rebuild();
    QWidget* fileStep();
    QWidget* mappingStep();
    QWidget* previewStep();

    std::shared_ptr<FilePicker> picker_;
    ProduitImportState* state_;
    ToastCenter& toasts_;
    QProgressBar* stepBar_;
    QVBoxLayout* body_;
    bool running_ = false;
};
