#pragma once

#include "meta/meta_facebook_page_service.h"
#include "meta/ui/meta_ui_sources.h"
#include "session/boutique.h"
#include "ui/bottom_sheet.h"

class MetaFacebookPageInfoState;
class QToolButton;
class QVBoxLayout;

// What Facebook says of the shop's connected page: its picture, figures, details and last
// posts, each opening on Facebook.
class MetaFacebookPageInfoSheet : public BottomSheet {
    Q_OBJECT
public:
    MetaFacebookPageInfoSheet(QWidget* host, MetaUiSources sources, Boutique shop);
    MetaFacebookPageInfoState& state() { return *state_; }

private:
    void rebuild();
    QWidget* pageHeader(QWidget* parent);
    QWidget* statsRow(QWidget* parent);
    QWidget* sectionCard(const QString& title, QWidget* parent, QVBoxLayout** body);
    QWidget* detailRow(const QString& label, const QString& value, bool opens, QWidget* parent);
    QWidget* postTile(const MetaFacebookPagePost& post, QWidget* parent);
    QWidget* errorBox(const QString& text, QWidget* parent);

    MetaUiSources sources_;
    MetaFacebookPageService service_;
    MetaFacebookPageInfoState* state_;
    QToolButton* refresh_ = nullptr;
    QVBoxLayout* body_ = nullptr;
};

// Opens the information sheet of the shop's connected Facebook page over host.
void showMetaFacebookPageInfoSheet(QWidget* host, MetaUiSources sources, Boutique shop);
