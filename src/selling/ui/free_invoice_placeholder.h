#pragma once

#include "docdb/value.h"

class Navigator;
class QWidget;

// The free-invoice screen a cargo shop sells through, until the documents area replaces it
// under the same route.
namespace FreeInvoicePlaceholder {
QWidget* create(const docdb::Map& args, Navigator& nav);
}  // namespace FreeInvoicePlaceholder
