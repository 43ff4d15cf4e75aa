#pragma once

#include "categories/produit_quick_actions.h"

#include <QPointer>

#include <functional>

namespace platform {
class Clock;
}

class BottomSheet;
class QWidget;

// The quick actions of one product: a tap closes the sheet, then runs the action; closing it
// any other way runs nothing.
class ProduitQuickActionsSheet : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> edit, removeBackground, applyImage, selectImage;
    };
    // Its entrance runs on clock, which outlives the sheet.
    static ProduitQuickActionsSheet* open(const Produit& p, const Boutique& shop, Handlers handlers, platform::Clock& clock,
                                          QWidget* host);
    BottomSheet* sheet() const { return sheet_; }
    // Taps the action's tile, as a person does.
    void tap(ProduitQuickActions::Kind kind);

private:
    ProduitQuickActionsSheet(const Produit& p, const Boutique& shop, Handlers handlers, platform::Clock& clock, QWidget* host);
    void run(ProduitQuickActions::Kind kind);

    Handlers handlers_;
    QPointer<BottomSheet> sheet_;
};
