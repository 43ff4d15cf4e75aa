#pragma once

#include "printing/ui/printers_page.h"

#include <QWidget>

#include <vector>

class BarcodeScannersTab;
class BarcodeWedgeFilter;
class ModulePageFrame;
class Navigator;
class QStackedWidget;
class QTabBar;
class ToastCenter;

// The device settings page: its title (and subtitle beside a phone's width), and the printers
// and barcode scanners tabs; the printers tab first unless the route asks for "scanners".
class ParametrePage : public QWidget {
    Q_OBJECT
public:
    enum Tab { printers = 0, scanners = 1 };

    ParametrePage(Navigator& nav, PrintersPageSources sources, ToastCenter& toasts, const std::vector<PrintersPageCard>& cards,
                  BarcodeWedgeFilter* scanner, Tab tab = printers, QWidget* parent = nullptr);

    ModulePageFrame* frame() const { return frame_; }
    QTabBar* tabs() const { return tabs_; }
    PrintersPage* printersTab() const { return printers_; }
    BarcodeScannersTab* scannersTab() const { return scanners_; }
    void showTab(Tab tab);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    ModulePageFrame* frame_;
    QWidget* subtitle_;
    QTabBar* tabs_;
    QStackedWidget* stack_;
    PrintersPage* printers_;
    BarcodeScannersTab* scanners_;
};

// The page under the settings route, replacing the printers page alone registered before it;
// the printer right is checked here as the drawer checks it.
void registerDeviceSettingsRoute(PrintersPageSources sources, ToastCenter& toasts, std::vector<PrintersPageCard> cards,
                                 BarcodeWedgeFilter* scanner);
