#pragma once

#include "meta/ui/meta_ui_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

// Opens the Meta connection set-up sheet over host; onChanged runs after each change it makes.
void showMetaApiSetupSheet(QWidget* host, MetaUiSources sources, Boutique shop, std::function<void()> onChanged = {});
// The same, completing when the sheet has closed.
QCoro::Task<void> openMetaApiSetupSheet(QWidget* host, MetaUiSources sources, Boutique shop, std::function<void()> onChanged = {});
