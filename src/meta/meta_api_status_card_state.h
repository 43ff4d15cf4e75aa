#pragma once

#include "meta/meta_api_setup_status.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class MetaApiSetupService;

// The Meta status card's state: the shop's connection status as the set-up service reads it,
// what the card says of it, and the way into the set-up sheet, after which it reads again.
class MetaApiStatusCardState : public QObject {
    Q_OBJECT
public:
    // Opens the set-up sheet with its change callback; completes when the sheet has closed.
    using OpenSetup = std::function<QCoro::Task<void>(std::function<void()> onSheetChanged)>;
    // One platform's line: connected or not, and what it reads.
    struct Row {
        bool connected = false;
        QString text;
    };

    MetaApiStatusCardState(MetaApiSetupService& setup, Boutique shop, std::function<void()> onChanged, OpenSetup openSetup,
                           QObject* parent = nullptr);
    ~MetaApiStatusCardState() override;

    const Boutique& shop() const { return shop_; }
    // True from creation until the first load ends, so the first frame shows the card loading.
    bool loading() const { return loading_; }
    const std::optional<MetaApiSetupStatus>& status() const { return status_; }
    // Why the last load failed; none after one that worked.
    const std::optional<QString>& loadError() const { return loadError_; }

    bool facebookConnected() const { return status_ && status_->facebookConnected; }
    bool instagramConnected() const { return status_ && status_->instagramConnected; }
    bool ready() const { return status_ && status_->ready(); }
    // "OK" when ready, else what is missing (translated): never a wait that does not end.
    QString badgeText() const;
    // The last load failed because the installation has no Meta connection configured.
    bool notConfigured() const { return notConfigured_; }
    QString messageKey() const;
    bool showsAccountRows() const { return !loading_ && (facebookConnected() || instagramConnected()); }
    Row facebookRow() const;
    Row instagramRow() const;
    // The page-information button stays, disabled, while a status that had a page reloads.
    bool showsPageInfo() const { return facebookConnected(); }
    bool buttonsEnabled() const { return !loading_; }
    QString mainLabelKey() const;
    QString mainIcon() const { return ready() ? QStringLiteral("tune") : QStringLiteral("facebook"); }

    QCoro::Task<void> load();
    QCoro::Task<void> openSetup();
    // The card went away: what is still running stops quietly.
    void close() { *alive_ = false; }

signals:
    void changed();

private:
    MetaApiSetupService& setup_;
    Boutique shop_;
    std::function<void()> onChanged_;
    OpenSetup openSetup_;
    std::optional<MetaApiSetupStatus> status_;
    std::optional<QString> loadError_;
    bool loading_ = true;
    bool notConfigured_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
