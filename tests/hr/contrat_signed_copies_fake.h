/*
 * The coroutine overrides take their answers from public fields that a test sets beforehand, and
 * log the calls in a counter and two lists that it reads afterwards.
 */
#pragma once

#include "hr/rh_contrat_signed_copies.h"

#include <QStringList>

#include <functional>

// The signed copies' store of a test: answers the pick and the upload as told and records
// what was asked.
class ContratSignedCopiesFake : public RhContratSignedCopies {
public:
    QCoro::Task<std::optional<PickedFile>> pick() override {
        ++picks;
        co_return std::optional<PickedFile>(picked);
    }
    QCoro::Task<std::optional<QString>> upload(QString contratId, PickedFile file) override {
        // Logged before the throw, so a failed upload is still on record, for instance as
        // "c1/scan.png" for contract c1.
        uploads << contratId + QLatin1Char('/') + file.name;
        if (throwOnUpload) throw std::runtime_error("no address");
        co_return std::optional<QString>(address);
    }
    QCoro::Task<void> remove(QString url) override {
        // The hook runs before the URL is logged, so it sees the list without this removal.
        if (onRemove) onRemove();
        removed << url;
        co_return;
    }
    std::optional<PickedFile> picked = PickedFile{QStringLiteral("/tmp/scan.png"), QStringLiteral("scan.png"), 10};
    std::optional<QString> address = QStringLiteral("https://files.test/rh/contrats/scan.png");
    bool throwOnUpload = false;
    std::function<void()> onRemove;
    int picks = 0;
    QStringList uploads;
    QStringList removed;
};
