#pragma once

#include "session/boutique.h"
#include "spreadsheet/client_import_state.h"

#include <QBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

class BottomSheet;
class FilePicker;
class QVBoxLayout;

namespace platform {
class BrowserLauncher;
}
class ToastCenter;

// The customer import sheet over its state: the two numbered steps (the file, its columns),
// the preview, the template and the import.
class ClientImportSheet : public QWidget {
    Q_OBJECT
public:
    // picker and launcher: null for the desktop's file dialog and default application.
    // onImported runs after an import that was done, so the list starts again.
    ClientImportSheet(ExcelService service, Boutique shop, ToastCenter& toasts, std::function<void()> onImported,
                      std::shared_ptr<FilePicker> picker = {},
                      std::shared_ptr<platform::BrowserLauncher> launcher = {}, QWidget* parent = nullptr);
    ~ClientImportSheet() override;

    // Opens the sheet, 90 % of the window tall.
    static BottomSheet* open(QWidget* host, ExcelService service, Boutique shop, ToastCenter& toasts, std::function<void()> onImported,
                             std::shared_ptr<FilePicker> picker = {},
                             std::shared_ptr<platform::BrowserLauncher> launcher = {});

    ClientImportState& state() { return *state_; }
    void browse();
    void importClients();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // A phone stacks the footer's two buttons: side by side they do not fit.
    void placeFooter();
    void rebuild();
    QWidget* fileStep();
    QWidget* mappingStep();

    std::shared_ptr<FilePicker> picker_;
    std::shared_ptr<platform::BrowserLauncher> launcher_;
    ClientImportState* state_;
    ToastCenter& toasts_;
    std::function<void()> onImported_;
    QVBoxLayout* body_;
    QWidget* footer_;
    QBoxLayout* footerLayout_ = nullptr;
    bool running_ = false;
};
