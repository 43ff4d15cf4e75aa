#pragma once

#include "stock_control/inventaire.h"
#include "stock_control/inventaire_presentation.h"
#include "ui/theme.h"

#include <QWidget>

#include <functional>

class ProduitImageLoader;
namespace platform {
class Clock;
}

// One count's detail: its note with the print and delete icons, then each counted product with
// its quantity before and after, sliding in as the view opens.
class InventaireDetailView : public QWidget {
    Q_OBJECT
public:
    // A shortfall in the error tone, a surplus in the success one: the count's screens alike.
    static Theme::Tone ecartTone(const InventairePresentation::Ecart& ecart);

    struct Actions {
        std::function<void()> print;
        std::function<void()> remove;  // none: no delete icon
    };

    // images: where the products' pictures come from; none shows a glyph in their place.
    InventaireDetailView(const Inventaire& inventaire, Actions actions, platform::Clock& clock, ProduitImageLoader* images = nullptr,
                         QWidget* parent = nullptr);

private:
    QWidget* entry(const docdb::Map& ligne);

    ProduitImageLoader* images_;
    QString devise_;
};
