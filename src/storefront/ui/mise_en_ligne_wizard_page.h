#pragma once

#include "session/boutique.h"
#include "storefront/ui/storefront_routes.h"

#include <QWidget>

class Navigator;

// The five-step go-live wizard of one shop; resume opens it at the step saved on this device.
class MiseEnLigneWizardPage : public QWidget {
    Q_OBJECT
public:
    MiseEnLigneWizardPage(StorefrontUiSources sources, Boutique shop, bool resume, Navigator& nav, QWidget* parent = nullptr);
};
