#pragma once

#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// A message of the push service: its data fields and its notification's title and body.
struct PushMessage {
    docdb::Map data;
    QString title;
    QString body;
};

// The push messaging service of the platform. The messaging token fails with the code
// "apns-token-not-set" while the system's own push token is not there yet.
class PushMessaging {
public:
    virtual ~PushMessaging() = default;

    // Alerts, badges and sounds, also while the application is in front; the answer is not used.
    virtual QCoro::Task<void> requestPermission() = 0;
    virtual QCoro::Task<std::optional<QString>> systemPushToken() = 0;
    virtual QCoro::Task<std::optional<QString>> messagingToken() = 0;
    // The message whose notification launched the application.
    virtual QCoro::Task<std::optional<PushMessage>> initialMessage() = 0;
    virtual QCoro::Task<void> deleteToken() = 0;

    using TokenHandler = std::function<void(const QString&)>;
    using MessageHandler = std::function<void(const PushMessage&)>;
    // Each returns an id for unsubscribe().
    virtual int onTokenRefresh(TokenHandler handler) = 0;
    virtual int onForegroundMessage(MessageHandler handler) = 0;
    virtual int onMessageOpened(MessageHandler handler) = 0;
    virtual void unsubscribe(int id) = 0;
};

// This desktop has no push service: no token ever comes, no message ever arrives; the in-app
// alerts do the work.
class NoPushMessaging : public PushMessaging {
public:
    QCoro::Task<void> requestPermission() override { co_return; }
    QCoro::Task<std::optional<QString>> systemPushToken() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> messagingToken() override { co_return std::nullopt; }
    QCoro::Task<std::optional<PushMessage>> initialMessage() override { co_return std::nullopt; }
    QCoro::Task<void> deleteToken() override { co_return; }
    int onTokenRefresh(TokenHandler) override { return ++next_; }
    int onForegroundMessage(MessageHandler) override { return ++next_; }
    int onMessageOpened(MessageHandler) override { return ++next_; }
    void unsubscribe(int) override {}

private:
    int next_ = 0;
};
