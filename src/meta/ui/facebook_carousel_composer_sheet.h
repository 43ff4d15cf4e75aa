#pragma once

#include "catalogue/produit.h"
#include "meta/facebook_carousel_composer_state.h"
#include "meta/ui/meta_ui_sources.h"
#include "session/boutique.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class BottomSheet;
class CarouselProductTile;
class CarouselStepBar;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class PrimaryButton;

// The composer's three steps over its state: the products, the message, the summary with the
// preview and the post.
class FacebookCarouselComposerSheet : public QWidget {
    Q_OBJECT
public:
    FacebookCarouselComposerSheet(const MetaUiSources& sources, FacebookCarouselComposerState::Args args, QWidget* parent = nullptr);

    FacebookCarouselComposerState& state() { return *state_; }
    // Opens the preview dialog over the sheet when the selection allows.
    void openPreview();

signals:
    void closeRequested();

private:
    void refresh();
    void rebuildBody();
    QWidget* buildSelectStep();
    QWidget* buildMessageStep();
    QWidget* buildPublishStep();
    QWidget* stepHeading(const char* titleKey, const QString& hint, QWidget* parent);

    MetaUiSources sources_;
    FacebookCarouselComposerState* state_;
    QLabel* stepLine_ = nullptr;
    CarouselStepBar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPushButton* back_ = nullptr;
    PrimaryButton* forward_ = nullptr;
    // What the body was built for: the step, or -1 while loading.
    int builtFor_ = -2;
    QHash<QString, CarouselProductTile*> tiles_;
    QLabel* counter_ = nullptr;
    QPushButton* autoSelect_ = nullptr;
    QLabel* warning_ = nullptr;
    QLabel* summaryCount_ = nullptr;
};

// Opens the carousel composer over host. Without products it reads the shop's published ones
// first; initialSelection holds product ids in their order (the wizard's picks, or the one
// product the share panel shows); onPublished runs after a post went out.
void showFacebookCarouselComposerSheet(QWidget* host, MetaUiSources sources, Boutique shop,
                                       std::optional<std::vector<Produit>> products = std::nullopt,
                                       QStringList initialSelection = {}, std::function<void()> onPublished = {});
