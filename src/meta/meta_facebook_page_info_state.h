#pragma once

#include "meta/meta_facebook_page_info.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class MetaFacebookPageService;
namespace platform {
class BrowserLauncher;
}

// The page information sheet without its widgets: loading, the error text or the page, the
// texts its figures and rows show, and the links it may open.
class MetaFacebookPageInfoState : public QObject {
    Q_OBJECT
public:
    MetaFacebookPageInfoState(MetaFacebookPageService& service, platform::BrowserLauncher& browser, Boutique shop,
                              QObject* parent = nullptr);

    bool loading() const { return loading_; }
    const std::optional<MetaFacebookPageInfo>& info() const { return info_; }
    const std::optional<QString>& error() const { return error_; }

    // Fetches again unless a fetch runs; the answer is dropped once the sheet is gone.
    void refresh();
    static QCoro::Task<void> load(QPointer<MetaFacebookPageInfoState> self);

    // Only a web address is handed to the browser: the page's links come from outside, and
    // another scheme ("file:") would open something on this machine. False when nothing opened.
    bool openUrl(const std::optional<QString>& url);
    static bool isOpenableUrl(const std::optional<QString>& url);

    // "999", "1.0k", "1000.0k", "1.0M".
    static QString formatCount(qint64 n);
    static QString countText(const std::optional<qint64>& n);
    QString followersText() const;
    QString likesText() const;
    QString recentText() const;

    struct DetailRow {
        QString labelKey;
        QString value;
        bool opens = false;  // the website: tapped, it opens
    };
    std::vector<DetailRow> detailRows() const;
    static QString postText(const MetaFacebookPagePost& post);
    // The abbreviated date and the 24-hour time in local time; empty when the date is unknown.
    static QString postDateText(const MetaFacebookPagePost& post, const QString& locale);

signals:
    void changed();
    // The browser refused a link the sheet asked it to open.
    void openFailed();

private:
    MetaFacebookPageService& service_;
    platform::BrowserLauncher& browser_;
    Boutique shop_;
    bool loading_ = true;  // the first frame shows the spinner
    bool running_ = false;
    std::optional<MetaFacebookPageInfo> info_;
    std::optional<QString> error_;
};
