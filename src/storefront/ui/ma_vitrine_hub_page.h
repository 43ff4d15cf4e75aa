#pragma once

#include "session/boutique.h"
#include "storefront/ui/storefront_routes.h"

#include <QWidget>

class Navigator;

// The storefront hub of one shop: its state online, the trust checklist, products, sharing and
// the settings; showSuccess greets an owner just back from the go-live wizard, once.
class MaVitrineHubPage : public QWidget {
    Q_OBJECT
public:
    MaVitrineHubPage(StorefrontUiSources sources, Boutique shop, bool showSuccess, Navigator& nav, QWidget* parent = nullptr);
};
