/*
 * Stands in for the network in tests: send() records the request, then takes the front scripted
 * response or, with none left, suspends in waiting_ until answer() resumes it. Scripted responses
 * and waiting requests are two separate queues, so a response scripted later serves only later
 * sends and releases no request already waiting.
 */
#pragma once

#include "platform/http_client.h"

#include <coroutine>
#include <deque>
#include <vector>

// Tests: answers requests with scripted responses in order and records every request. With no
// response scripted a request waits until answer() (or forever: a service that never replies).
class FakeHttpClient : public platform::HttpClient {
public:
    QCoro::Task<platform::HttpResponse> send(platform::HttpRequest request) override {
        requests.push_back(request);
        if (scripted_.empty()) {
            // w lives in the suspended coroutine's frame, which keeps the pointer in waiting_
            // valid until the resume.
            Waiter w{this};
            co_return co_await w;
        }
        platform::HttpResponse r = std::move(scripted_.front());
        scripted_.pop_front();
        co_return r;
    }

    void script(platform::HttpResponse response) { scripted_.push_back(std::move(response)); }
    void script(int status, QByteArray body = {}) {
        platform::HttpResponse r;
        r.status = status;
        r.body = std::move(body);
        script(std::move(r));
    }
    void scriptFailure(platform::HttpError error) {
        platform::HttpResponse r;
        r.error = error;
        r.errorText = QStringLiteral("scripted failure");
        script(std::move(r));
    }

    int waiting() const { return int(waiting_.size()); }
    // Answers the oldest waiting request.
    void answer(platform::HttpResponse response) {
        if (waiting_.empty()) return;
        Waiter* w = waiting_.front();
        // Taken off the queue before resuming, because the resumed code may finish, destroying the
        // waiter, or send again and queue a new one.
        waiting_.pop_front();
        w->response = std::move(response);
        w->handle.resume();
    }

    std::vector<platform::HttpRequest> requests;

private:
    struct Waiter {
        FakeHttpClient* self;
        std::coroutine_handle<> handle;
        platform::HttpResponse response;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            handle = h;
            self->waiting_.push_back(this);
        }
        platform::HttpResponse await_resume() { return std::move(response); }
    };
    std::deque<platform::HttpResponse> scripted_;
    std::deque<Waiter*> waiting_;
};
