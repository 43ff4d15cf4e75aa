// A truck's runs are money, under an alias; its notes are of no kind.
#include "fleet/fleet_keys.h"

Module fleetModule() {
    namespace FK = FleetKeys;
    return Module{.collections = {
                      {.access = {.path = FK::collection, .scope = S::Boutique}, .ownRule = true, .ledger = LedgerKind::truckOperation},
                      {.access = {.path = FK::notesCollection, .scope = S::Boutique}},
                  }};
}
