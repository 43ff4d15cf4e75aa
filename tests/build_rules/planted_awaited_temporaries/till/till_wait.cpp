// Planted for the awaited temporaries check: the braced awaiter and the braced argument are
// listed, the named ones and the empty braces pass.
#include <QCoro/QCoroTask>

#include <memory>

struct Hold {};
struct Wait {
    std::shared_ptr<Hold> hold;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) {}
    void await_resume() const noexcept {}
};
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) {}
    void await_resume() const noexcept {}
};
struct Move {
    std::shared_ptr<Hold> hold;
    int sign;
};
QCoro::Task<void> run(Move move);

QCoro::Task<void> waitBraced(std::shared_ptr<Hold> hold) {
    co_await Wait{hold};
}

QCoro::Task<void> runBraced(std::shared_ptr<Hold> hold) {
    co_await run(Move{hold, -1});
}

QCoro::Task<void> named(std::shared_ptr<Hold> hold) {
    Wait wait{hold};
    co_await wait;
    Move move{hold, +1};
    co_await run(std::move(move));
    co_await NextTurn{};  // a Wait{hold} in a comment is not code
}
