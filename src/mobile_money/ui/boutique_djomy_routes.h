#pragma once

#include "docdb/database.h"

#include <memory>

class CallableFunctions;
class ToastCenter;

// The drawer's mobile-money screen (route "boutique_djomy", with the shop) and the payouts
// screen it opens; both ask the back end through the callables given.
void registerBoutiqueDjomyRoutes(docdb::Database db, std::shared_ptr<CallableFunctions> callable, ToastCenter& toasts);
