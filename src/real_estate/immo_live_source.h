#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>

// Ends a listening when it goes (or when cancel() is called); moving it hands the listening on.
class ImmoSubscription {
public:
    ImmoSubscription() = default;
    explicit ImmoSubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ImmoSubscription(ImmoSubscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    ImmoSubscription& operator=(ImmoSubscription&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    ImmoSubscription(const ImmoSubscription&) = delete;
    ImmoSubscription& operator=(const ImmoSubscription&) = delete;
    ~ImmoSubscription() { cancel(); }

    void cancel() {
        if (auto c = std::exchange(cancel_, {})) c();
    }
    bool active() const { return bool(cancel_); }

private:
    std::function<void()> cancel_;
};

// A live source of values: each listener hears the values that come while it listens, and the
// errors, until its subscription ends.
template <typename T>
class ImmoLiveSource {
public:
    using OnValue = std::function<void(const T&)>;
    using OnError = std::function<void(const std::exception_ptr&)>;
    using Listen = std::function<ImmoSubscription(OnValue, OnError)>;

    ImmoLiveSource() = default;
    explicit ImmoLiveSource(Listen listen) : listen_(std::move(listen)) {}

    [[nodiscard]] ImmoSubscription listen(OnValue onValue, OnError onError = {}) const {
        if (!listen_) return {};
        return listen_(std::move(onValue), onError ? std::move(onError) : OnError([](const std::exception_ptr&) {}));
    }

private:
    Listen listen_;
};
