#pragma once

#include "errors/error.h"
#include "shop_admin/currency_change_archiver.h"

#include <functional>
#include <optional>

// The currency archive as the shop's settings see it: a preview it is told, a change that writes
// the map through writer or is refused with refusalKey.
class FakeCurrencyArchiver : public CurrencyChangeArchiver {
public:
    using Writer = std::function<QCoro::Task<void>(Boutique shop, docdb::Map map)>;
    explicit FakeCurrencyArchiver(Writer writer = {}, std::function<void()> cleared = {})
        : writer_(std::move(writer)), cleared_(std::move(cleared)) {}

    CurrencyArchiveSummary summary;
    std::optional<QString> refusalKey;
    int runs = 0;

    QCoro::Task<CurrencyArchiveSummary> preview(Boutique) override { co_return summary; }
    QCoro::Task<QString> archiveAndApplyBoutiqueUpdate(QString, Boutique shop, docdb::Map map, QString, Progress progress,
                                                       std::optional<QString>) override {
        ++runs;
        if (refusalKey) throw dorvik::Error(QString::fromLatin1(dorvik::Code::Aborted), *refusalKey, QStringLiteral("refused"));
        if (progress) progress(CurrencyArchiveProgress::start());
        if (writer_) {
            QCoro::Task<void> writing = writer_(shop, map);
            co_await writing;
        }
        if (cleared_) cleared_();
        co_return QStringLiteral("archive-1");
    }

private:
    Writer writer_;
    std::function<void()> cleared_;
};
