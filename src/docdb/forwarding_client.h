/*
 * Passes calls straight through to the client held in inner_ and returns that client's task,
 * listener id or flag unchanged. Arguments taken by value are moved on. No state is kept besides
 * the pointer, so callbacks run as the inner client runs them and a derived class sees just the
 * calls it overrides.
 */
#pragma once

#include "docdb/client.h"

#include <memory>

namespace docdb {

// Hands every call to another client; a wrapper overrides only what it watches or changes.
class ForwardingClient : public Client {
public:
    explicit ForwardingClient(std::shared_ptr<Client> inner) : inner_(std::move(inner)) {}

    // A plain function that returns the inner client's task, not a coroutine: no frame is created
    // here that could hold this wrapper's pointer.
    QCoro::Task<DocumentSnapshot> getDocument(QString path, Source source) override {
        return inner_->getDocument(std::move(path), source);
    }
    QCoro::Task<QuerySnapshot> getQuery(QuerySpec query, Source source) override {
        return inner_->getQuery(std::move(query), source);
    }
    QCoro::Task<AggregateSnapshot> aggregate(QuerySpec query, std::vector<AggregateField> fields) override {
        return inner_->aggregate(std::move(query), std::move(fields));
    }
    QCoro::Task<void> commit(std::vector<Write> writes, QString operationId) override {
        return inner_->commit(std::move(writes), std::move(operationId));
    }
    // The body works on the Transaction that the inner client supplies, so a wrapper overriding
    // getDocument or commit does not see what the body does through it.
    QCoro::Task<void> runTransaction(std::function<QCoro::Task<void>(Transaction&)> body, int maxAttempts) override {
        return inner_->runTransaction(std::move(body), maxAttempts);
    }
    ListenerId listenDocument(QString path, MetadataChanges changes, DocumentCallback onNext,
                              ErrorCallback onError) override {
        return inner_->listenDocument(std::move(path), changes, std::move(onNext), std::move(onError));
    }
    ListenerId listenQuery(QuerySpec query, MetadataChanges changes, QueryCallback onNext, ErrorCallback onError) override {
        return inner_->listenQuery(std::move(query), changes, std::move(onNext), std::move(onError));
    }
    ListenerId listenQueryChanges(QuerySpec query, QueryCallback onChanges, ErrorCallback onError) override {
        return inner_->listenQueryChanges(std::move(query), std::move(onChanges), std::move(onError));
    }
    // The id is the one inner_ gave out; a wrapper that issues ids of its own must translate them
    // here.
    void removeListener(ListenerId id) override { inner_->removeListener(id); }
    bool answersAggregatesLocally() const override { return inner_->answersAggregatesLocally(); }
    QCoro::Task<ChangeLogPage> readChanges(ChangeLogQuery query) override { return inner_->readChanges(std::move(query)); }
    QCoro::Task<QStringList> changeLogs() override { return inner_->changeLogs(); }
    QCoro::Task<void> enableNetwork() override { return inner_->enableNetwork(); }
    QCoro::Task<void> disableNetwork() override { return inner_->disableNetwork(); }

protected:
    // Must not be null: the calls above dereference it without a check.
    std::shared_ptr<Client> inner_;
};

}  // namespace docdb
