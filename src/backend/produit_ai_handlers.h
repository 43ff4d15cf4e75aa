#pragma once

#include "backend/backend_handlers.h"

namespace backend {

// "startProductAiAssist": a product assistant job for the caller, worked in the background.
QCoro::Task<ApiAnswer> startProductAiAssist(std::shared_ptr<BackendContext> ctx, Caller caller, docdb::Map request);

}  // namespace backend
