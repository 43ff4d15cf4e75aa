#pragma once

#include "foundation/file_picker.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <utility>

// What the contracts page asks of the signed copies' storage: pick one file of the device, store
// it for a contract and give its download address, delete a stored copy by that address.
class RhContratSignedCopies {
public:
    virtual ~RhContratSignedCopies() = default;
    // None when the person cancelled.
    virtual QCoro::Task<std::optional<PickedFile>> pick() = 0;
    // None when the upload failed; an error when the stored object's address cannot be had.
    virtual QCoro::Task<std::optional<QString>> upload(QString contratId, PickedFile picked) = 0;
    // Never fails.
    virtual QCoro::Task<void> remove(QString address) = 0;
};

// The signed copies through a service of pickSignedContract(), uploadSignedContract(id, picked)
// and deleteDocument(address); the service outlives the adapter.
template <class Service>
class RhContratSignedCopiesOf : public RhContratSignedCopies {
public:
    explicit RhContratSignedCopiesOf(Service& service) : service_(service) {}
    QCoro::Task<std::optional<PickedFile>> pick() override {
        auto picking = service_.pickSignedContract();
        co_return co_await picking;
    }
    QCoro::Task<std::optional<QString>> upload(QString contratId, PickedFile picked) override {
        auto uploading = service_.uploadSignedContract(std::move(contratId), std::move(picked));
        co_return co_await uploading;
    }
    QCoro::Task<void> remove(QString address) override {
        auto removing = service_.deleteDocument(std::move(address));
        co_await removing;
    }

private:
    Service& service_;
};
