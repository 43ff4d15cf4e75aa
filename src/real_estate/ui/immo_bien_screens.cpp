/*
 * Passes one set of sources to both property registrations, form first, then sheet.
 */
#include "real_estate/ui/immo_bien_screens.h"

#include "real_estate/ui/immo_bien_form_page.h"
#include "real_estate/ui/immo_bien_sheet_page.h"

void registerImmoBienScreens(ImmoUiSources sources) {
    registerImmoBienFormScreen(sources);
    registerImmoBienSheetScreen(sources);
}
