#pragma once

#include "dashboard/dashbord_page_state.h"
#include "shell/screens_face.h"

class ToastCenter;

// The landing page: the drawer's first entry and the bottom bar's first tab.
ScreensFace dashboardScreens(DashboardSources sources, ToastCenter& toasts);
