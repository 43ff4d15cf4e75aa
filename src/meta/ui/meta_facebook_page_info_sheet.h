#pragma once

#include "meta/ui/meta_ui_sources.h"
#include "session/boutique.h"

class QWidget;

// Opens the information sheet of the shop's connected Facebook page over host.
void showMetaFacebookPageInfoSheet(QWidget* host, MetaUiSources sources, Boutique shop);
