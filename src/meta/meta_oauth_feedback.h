#pragma once

#include "session/api_service.h"

// What the Facebook login shows: the wait dialog, the error toast and the success toast. The
// set-up sheet implements it over the view kit; tests record the calls.
class MetaOAuthFeedback : public ApiFeedback {
public:
    virtual void showSuccess(const QString& message, const QString& title) = 0;
};
