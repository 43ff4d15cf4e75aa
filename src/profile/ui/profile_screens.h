#pragma once

#include "profile/profil_page_state.h"
#include "profile/sms_report_service.h"
#include "shell/screens_face.h"

#include <functional>

class ToastCenter;

// The profile page: the drawer's "my_account".
ScreensFace profileScreens(std::function<ProfilPageSources()> sources, SmsReportService sms, ToastCenter& toasts);
