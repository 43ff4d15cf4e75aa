#pragma once

#include "meta/meta_facebook_oauth_page_option.h"
#include "ui/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The login's page chooser: one row per page offered, in their order. A tap outside it is
// ignored (a stray tap must not end the login); dragging it down or "cancel" ends it without a
// choice.
class FacebookPagePickerSheet : public BottomSheet {
    Q_OBJECT
public:
    FacebookPagePickerSheet(QWidget* host, const QList<MetaFacebookOAuthPageOption>& pages);

protected:
    bool onScrim(const QPoint&) const override { return false; }
};

// The chosen page's id, or none.
QCoro::Task<std::optional<QString>> chooseFacebookPage(QWidget* host, QList<MetaFacebookOAuthPageOption> pages);
