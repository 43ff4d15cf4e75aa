#pragma once

#include "printing/printer_stations_section_state.h"
#include "printing/printers_page_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;
class ToastCenter;

// The stations panel of the printers page: a card per station, adding one (role and label handed
// to the host), deleting one, its code page, and the categories of kitchen and bar stations.
class PrinterStationsSection : public QWidget {
    Q_OBJECT
public:
    struct Host {
        std::optional<PrinterRole> pendingRole;
        std::function<void()> onStationsChanged;
        std::function<void()> onCancelAssign;
        std::function<void(PrinterRole, std::optional<QString>)> onAssignRequested;
    };
    PrinterStationsSection(const PrintersPageSources& sources, ToastCenter& toasts, Host host, QWidget* parent = nullptr);

    PrinterStationsSectionState& state() { return *state_; }
    QCoro::Task<void> addStation();
    QCoro::Task<void> confirmDelete(PrinterStation station);
    QCoro::Task<void> editCategories(PrinterStation station);
    QCoro::Task<void> editCodePage(PrinterStation station);

    static QColor roleColor(PrinterRole role);

private:
    void rebuild();
    QWidget* card(const PrinterStation& station);

    Host host_;
    PrinterStationsSectionState* state_;
    ToastCenter& toasts_;
    QVBoxLayout* body_;
};
