#pragma once

#include "meta/meta_api_setup_status.h"
#include "meta/meta_facebook_oauth_page_option.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class MetaApiSetupService;
class MetaFacebookOAuthService;
class MetaInstagramService;
class MetaOAuthFeedback;

// The Meta set-up sheet's state: the status it shows, the two-step connection (the browser
// login with its page choice, then the page's Instagram account without a further tap), the
// Instagram link and the disconnection. One action at a time; once closed, nothing it started
// touches it or calls back.
class MetaApiSetupSheetState : public QObject {
    Q_OBJECT
public:
    // What the sheet asks of its window.
    struct Ports {
        // The chosen page's id, or none when the chooser was closed without a choice.
        std::function<QCoro::Task<std::optional<QString>>(QList<MetaFacebookOAuthPageOption>)> choosePage;
        // The disconnection confirmed.
        std::function<QCoro::Task<bool>()> confirmDisconnect;
    };
    struct Services {
        MetaApiSetupService& setup;
        MetaFacebookOAuthService& oauth;
        MetaInstagramService& instagram;
        // The toasts and the login's wait; shared, since the login may outlive the sheet.
        std::shared_ptr<MetaOAuthFeedback> feedback;
    };
    enum class Chip { done, current, idle };

    MetaApiSetupSheetState(Services services, Boutique shop, std::function<void()> onChanged, Ports ports, QObject* parent = nullptr);
    ~MetaApiSetupSheetState() override;

    bool loading() const { return loading_; }
    bool connectingFacebook() const { return connectingFacebook_; }
    bool connectingInstagram() const { return connectingInstagram_; }
    bool disconnecting() const { return disconnecting_; }
    bool busy() const { return loading_ || connectingFacebook_ || connectingInstagram_ || disconnecting_; }
    // The shop as last read, else the one the sheet was given.
    const Boutique& activeBoutique() const { return active_ ? *active_ : given_; }
    const std::optional<MetaApiSetupStatus>& status() const { return status_; }
    // Why the last load failed, shown with a retry; none after a load that worked.
    const std::optional<QString>& loadError() const { return loadError_; }

    bool facebookConnected() const { return status_ && status_->facebookConnected; }
    bool instagramConnected() const { return status_ && status_->instagramConnected; }
    bool ready() const { return status_ && status_->ready(); }
    Chip facebookChip() const { return facebookConnected() ? Chip::done : Chip::current; }
    Chip instagramChip() const;
    bool instagramLocked() const { return !facebookConnected(); }
    bool canConnectFacebook() const { return !busy(); }
    bool canConnectInstagram() const { return !busy() && facebookConnected(); }
    bool canUsePageActions() const { return !busy() && facebookConnected(); }
    // "meta_setup_all_ok" with the page's and the account's names.
    QString allOkText() const;

    QCoro::Task<void> loadStatus();
    QCoro::Task<void> connectFacebook();
    QCoro::Task<std::optional<QString>> pickOAuthPage(QList<MetaFacebookOAuthPageOption> pages);
    QCoro::Task<void> connectInstagram(bool silent = false);
    QCoro::Task<void> disconnectFacebook();

    // The sheet went away: what is still running stops quietly at its next step.
    void close();
    bool shown() const { return *alive_; }

signals:
    void changed();

private:
    void set(bool& flag, bool on);

    Services services_;
    Boutique given_;
    std::function<void()> onChanged_;
    Ports ports_;
    std::optional<Boutique> active_;
    std::optional<MetaApiSetupStatus> status_;
    std::optional<QString> loadError_;
    bool loading_ = false;
    bool connectingFacebook_ = false;
    bool connectingInstagram_ = false;
    bool disconnecting_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
