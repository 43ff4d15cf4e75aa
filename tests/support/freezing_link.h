#pragma once

#include "clock/clock.h"
#include "docdb/remote/remote_transport.h"
#include "docdb/types.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <memory>
#include <vector>

// Between a device and its server: passes requests on, and while frozen holds each, as a
// stopped server process holds the requests its system took in. A held request fails as the
// HTTP transport fails one nobody answered when its time runs out on clock; thawed first, it
// goes on to the server, as a resumed process answers what waited. The live feed's socket does
// not go through it.
class FreezingLink : public docdb::remote::Transport {
public:
    FreezingLink(std::shared_ptr<docdb::remote::Transport> inner, platform::Clock& clock) : inner_(std::move(inner)), clock_(clock) {}

    void freeze() { frozen_ = true; }
    void thaw() {
        frozen_ = false;
        auto held = std::move(held_);
        for (const auto& h : held) h->release();
    }
    bool frozen() const { return frozen_; }

    QCoro::Task<docdb::Map> call(QString op, docdb::Map body, int timeoutMs) override {
        if (frozen_) {
            auto hold = std::make_shared<Hold>();
            held_.push_back(hold);
            Wait wait{hold, clock_, timeoutMs};  // named: g++ 12 destroys a braced temporary awaiter twice
            co_await wait;
            if (frozen_) throw docdb::Error(docdb::Code::Unavailable, QStringLiteral("The server did not answer within %1 ms").arg(timeoutMs));
        }
        auto task = inner_->call(std::move(op), std::move(body), timeoutMs);
        co_return co_await task;
    }
    QUrl feedUrl(quint16 port) const override { return inner_->feedUrl(port); }
    QCoro::Task<QString> idToken() override { return inner_->idToken(); }

private:
    struct Hold {
        std::coroutine_handle<> waiter;
        std::unique_ptr<platform::Timer> deadline;
        bool released = false;
        void release() {
            if (released || !waiter) return;
            released = true;
            deadline.reset();
            waiter.resume();
        }
    };
    struct Wait {
        std::shared_ptr<Hold> hold;
        platform::Clock& clock;
        int ms;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            hold->waiter = h;
            hold->deadline = clock.singleShot(ms, [weak = std::weak_ptr<Hold>(hold)] {
                if (auto held = weak.lock()) held->release();
            });
        }
        void await_resume() const noexcept {}
    };

    std::shared_ptr<docdb::remote::Transport> inner_;
    platform::Clock& clock_;
    bool frozen_ = false;
    std::vector<std::shared_ptr<Hold>> held_;
};
