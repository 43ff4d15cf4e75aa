#pragma once

#include "cash/caisse.h"

#include <memory>

// A live view of today's open session of the user in one shop. Besides the day's query it
// follows the mirrored session's own document: once that shows a closing (from another
// till), the mirror is cleared and none is emitted, so the next sale asks for a new opening.
class CaisseWatch {
public:
    ~CaisseWatch();
    CaisseWatch(const CaisseWatch&) = delete;
    CaisseWatch& operator=(const CaisseWatch&) = delete;
    void cancel();

    struct State;

private:
    friend class Caisse;
    explicit CaisseWatch(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};
