#pragma once

#include "real_estate/immobilier_dashboard_state.h"
#include "real_estate/immo_live_source.h"

#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class ProduitImageLoader;
class QHBoxLayout;
class QScrollArea;
class QStackedLayout;

// The dashboard's "Mes biens": the shop's newest buildings with their occupancy, followed live
// while the strip is on screen; a spinner before the first answer, the invitation to create one
// without any. A card opens its building, "Voir tout" the properties, the invitation the buildings.
class ImmoBuildingsStrip : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const BienImmobilier&)> openBuilding;
        std::function<void()> seeAll;
        std::function<void()> createFirst;
        std::function<void(std::exception_ptr)> indexError;
    };
    // wide: the two-pane layout, where the strip fills its share of the height.
    ImmoBuildingsStrip(ImmoLiveSource<std::vector<ImmoImmeubleApercu>> feed, ProduitImageLoader& images, bool mobile, bool wide,
                       Actions actions, QWidget* parent = nullptr);

    // None before the first answer.
    const std::optional<std::vector<ImmoImmeubleApercu>>& shown() const { return shown_; }
    // The picture's height of a card, from the list's height in the wide layout.
    static int pictureHeight(bool wide, std::optional<int> available, int padding);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* card(const ImmoImmeubleApercu& a, int pictureH);
    QWidget* emptyCard();

    ProduitImageLoader& images_;
    bool mobile_;
    bool wide_;
    Actions actions_;
    std::optional<std::vector<ImmoImmeubleApercu>> shown_;
    QStackedLayout* stack_;
    QWidget* list_;
    QHBoxLayout* row_;
    int builtPictureH_ = 0;
    // The combined source holds its two listenings: it lives as long as the strip listens.
    ImmoLiveSource<std::vector<ImmoImmeubleApercu>> feed_;
    ImmoSubscription subscription_;
};
