#include "meta/ui/meta_api_setup_sheet.h"

void showMetaApiSetupSheet(QWidget* host, MetaUiSources sources, Boutique shop, std::function<void()> onChanged) {
    (void)host;
    (void)sources;
    (void)shop;
    (void)onChanged;
}
