#pragma once

class Boutique;

// Whether the shop's SMS account is set up for campaigns: "sid", "token" and "sender_name"
// present, an empty text counting. A shop read without its secrets answers from the token's
// marker; the back end checks again before sending.
bool socialSmsReady(const Boutique& boutique);
