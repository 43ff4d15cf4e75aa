#pragma once

#include "profile/profil_page_state.h"
#include "profile/sms_report_service.h"

#include <functional>

class ToastCenter;

// The drawer's "my_account" (route "profil"): the profile
// page over the application's session, account service, store and till. The sources are taken
// when the page opens: the account service is the one signed in then, not the one at start-up.
void registerProfileRoutes(std::function<ProfilPageSources()> sources, SmsReportService sms, ToastCenter& toasts);
