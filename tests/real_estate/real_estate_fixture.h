#pragma once

#include "../stock/entrepot_fixture.h"
#include "foundation/offline_safe.h"
#include "real_estate/real_estate_sources.h"

#include <functional>

// A device with the application's indexes only and the owner of enterprise E1 signed in, shop
// B1 "Boutique Kaloum", as the real-estate records are handed them.
class RealEstateFixture : public EntrepotFixture {
protected:
    ImmoSources sources() { return ImmoSources{world.db(), world.clock, session, world.guard()}; }

    // The text of what the call threw, "" when it did not.
    static QString refusalText(const std::function<void()>& call) {
        try {
            call();
        } catch (const dorvik::Error& e) {
            return e.translationKey();
        }
        return {};
    }
    // Writes are started in call order: once this one shows, every earlier one has landed.
    void settleWrites() {
        guardedSet(world.guard(), world.db().doc("marks/m" + QString::number(++marks_)), docdb::Map{{"n", marks_}});
        pumpUntil([&] { return get("marks/m" + QString::number(marks_)).exists(); });
    }
    int marks_ = 0;
};
