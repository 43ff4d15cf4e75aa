#include "meta/ui/meta_facebook_page_info_sheet.h"

void showMetaFacebookPageInfoSheet(QWidget* host, MetaUiSources sources, Boutique shop) {
    (void)host;
    (void)sources;
    (void)shop;
}
