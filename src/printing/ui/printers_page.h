#pragma once

#include "printing/printers_page_state.h"
#include "printing/ui/printer_stations_section.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class ConnectionModeSelector;
class ModulePageFrame;
class Navigator;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class ToastCenter;

// A card of a later area that the application's wiring places on the page, below the stations
// panel; made anew for each page, nullptr when it has nothing to show there.
using PrintersPageCard = std::function<QWidget*()>;

// The device's printers page: the stations panel, the cards the application adds, the connected
// printer, the kind of printer looked for, and the printers of that kind found on the machine and
// around it (a network printer's address is typed). Pulling the page down scans again.
class PrintersPage : public QWidget {
    Q_OBJECT
public:
    // framed false: the page's body alone, for the device settings page's printers tab.
    PrintersPage(Navigator& nav, PrintersPageSources sources, ToastCenter& toasts, const std::vector<PrintersPageCard>& cards = {},
                 bool framed = true, QWidget* parent = nullptr);
    ~PrintersPage() override;

    PrintersPageState& state() { return *state_; }
    PrinterStationsSection* stationsSection() const { return section_; }
    ModulePageFrame* frame() const { return frame_; }  // none when not framed
    QScrollArea* scroller() const { return scroll_; }
    ConnectionModeSelector* modeSelector() const { return modes_; }
    QLineEdit* networkField() const { return networkField_; }  // in network mode only
    // The role (pending, else asked) and the paper width, then the connection and the save.
    QCoro::Task<void> selectPrinter(PrinterDevice device);
    void useNetworkAddress();

private:
    void rebuildSection();
    void rebuildLists();
    QWidget* connectedCard();
    QWidget* availableCard();
    void addNetworkField(QWidget* card, QVBoxLayout* into);
    void addDevices(QWidget* card, QVBoxLayout* into);
    void scan();

    PrintersPageState* state_;
    ToastCenter& toasts_;
    ModulePageFrame* frame_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    QVBoxLayout* sectionHost_ = nullptr;
    QVBoxLayout* listsHost_ = nullptr;
    QPointer<PrinterStationsSection> section_;
    QScrollArea* scroll_ = nullptr;
    ConnectionModeSelector* modes_ = nullptr;
    QLineEdit* networkField_ = nullptr;
    QString typedAddress_;  // kept while the lists are made again
};
