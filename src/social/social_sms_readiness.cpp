/*
 * Decides from three presence checks whether a shop is set up to send SMS campaigns.
 */
#include "social/social_sms_readiness.h"

#include "session/boutique.h"

bool socialSmsReady(const Boutique& boutique) {
    const bool token = boutique.hasServiceSecrets() ? boutique.token.has_value() : boutique.smsTokenSet();
    return boutique.sid.has_value() && boutique.senderName.has_value() && token;
}
