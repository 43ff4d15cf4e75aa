#include "meta/ui/meta_api_status_card.h"

MetaApiStatusCard::MetaApiStatusCard(MetaUiSources sources, Boutique shop, std::function<void()> onChanged, bool compact,
                                     QWidget* parent)
    : QWidget(parent) {
    (void)sources;
    (void)shop;
    (void)onChanged;
    (void)compact;
}
