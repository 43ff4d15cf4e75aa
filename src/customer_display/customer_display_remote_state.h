#pragma once

#include "customer_display/customer_display_snapshot.h"
#include "session/boutique.h"

// The compact state a paired remote display follows, one map per mode; "updatedAt" is the
// snapshot's own "updated_at", so that a later state is told from an earlier one.
namespace CustomerDisplayRemoteState {

// lines: the line maps the snapshot's lines were built from.
docdb::Map cart(const Boutique& shop, const CustomerDisplaySnapshot& snapshot, const docdb::Array& lines);
docdb::Map idle(const Boutique& shop, const CustomerDisplaySnapshot& snapshot);
docdb::Map thankYou(const Boutique& shop, const CustomerDisplaySnapshot& snapshot);

}  // namespace CustomerDisplayRemoteState
