#pragma once

#include "printing/printer_transport.h"
#include "printing/terminal_printer.h"

#include <memory>

// The printers this device reaches, made once by the wiring (a test makes its own): the thermal
// printers' transport of every kind and a payment terminal's own Sunmi and Nyx printers.
class PrinterDevices {
public:
    // The system's: the real transports; no terminal printer answers in this build.
    PrinterDevices() : PrinterDevices(PrinterTransports::makeSystemTransport()) {}
    // That transport, the system's terminal printers.
    explicit PrinterDevices(std::shared_ptr<PrinterTransport> transport)
        : PrinterDevices(std::move(transport), TerminalPrinters::makeSystemSunmi(), TerminalPrinters::makeSystemNyx()) {}
    PrinterDevices(std::shared_ptr<PrinterTransport> transport, std::shared_ptr<SunmiPrinter> sunmi,
                   std::shared_ptr<NyxPrinterPlatform> nyx)
        : transport_(std::move(transport)), sunmi_(std::move(sunmi)), nyx_(std::move(nyx)) {}

    PrinterTransport& transport() const { return *transport_; }
    SunmiPrinter& sunmi() const { return *sunmi_; }
    NyxPrinterPlatform& nyx() const { return *nyx_; }

private:
    std::shared_ptr<PrinterTransport> transport_;
    std::shared_ptr<SunmiPrinter> sunmi_;
    std::shared_ptr<NyxPrinterPlatform> nyx_;
};
