#pragma once

#include "docdb/database.h"
#include "shell/screens_face.h"

#include <memory>

class CallableFunctions;
class ToastCenter;

// The shop's mobile money: its drawer entry, shown by the shop's switch rather than a right.
ScreensFace mobileMoneyScreens(docdb::Database db, std::shared_ptr<CallableFunctions> callable, ToastCenter& toasts);
