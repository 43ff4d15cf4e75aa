#pragma once

#include <memory>

class PrintingServices;

// The selling screen's printing: the A4 invoice, the receipt and kitchen entry points and the
// auto-print rules.
std::shared_ptr<PrintingServices> appPrintingServices();
