#pragma once

#include "real_estate/ui/immo_ui_sources.h"
#include "session/boutique.h"

#include <QWidget>

class Navigator;

// The module's entry for a shop until its dashboard stands: one card per page the user may open.
class ImmoHubPage : public QWidget {
    Q_OBJECT
public:
    ImmoHubPage(ImmoUiSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);
};
