/*
 * Builds the sheet's widgets once, in the constructor, and ties them to the state object that
 * holds the choices and the text. User actions go from widget signals into the state; the state
 * answers with textReplaced, which refills the editor, and closeRequested, which closes the sheet.
 * The widgets keep no data of their own that the state lacks.
 */
#include "social/ui/social_template_editor_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "social/social_template_editor_state.h"
#include "ui/heading_kit.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
QString steTr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }

// Adds a caption and a combo box below it to the column. The index is set before the box is
// returned, so a caller that connects afterwards hears only later changes, not the initial choice.
QComboBox* steChoice(QVBoxLayout* col, const QString& label, const QStringList& items, int current, const QString& name, QWidget* parent) {
    col->addWidget(HeadingKit::label(label, HeadingKit::body(Theme::slate, 12), parent));
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setCurrentIndex(current);
    col->addWidget(box);
    return box;
}
}  // namespace

SocialTemplateEditorSheet::SocialTemplateEditorSheet(std::unique_ptr<SocialTemplateEditorState> state, QWidget* host)
    : BottomSheet(host, 0.9, Height::FitContent), state_(std::move(state)) {
    setObjectName(QStringLiteral("socialTemplateEditorSheet"));
    setMaxPanelWidth(560);
    QVBoxLayout* l = panelLayout();
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(HeadingKit::sheetHandle(panel()));
    auto* body = new QWidget(panel());
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(20, 4, 20, 20);
    col->setSpacing(10);
    auto* title = HeadingKit::label(AppTranslations::tr(state_->contentTemplate().titleKey), HeadingKit::heading(18), body);
    title->setObjectName(QStringLiteral("socialTemplateEditorTitle"));
    col->addWidget(title);

    // A template without products gets neither caption nor box; the promotions below follow the
    // same rule.
    const QStringList products = state_->productChoices();
    if (!products.isEmpty()) {
        QComboBox* box = steChoice(col, steTr("social_template_pick_product"), products, state_->productIndex(),
                                   QStringLiteral("socialTemplateProduct"), body);
        connect(box, &QComboBox::currentIndexChanged, this, [this](int i) { state_->chooseProduct(i); });
    }
    const QStringList promotions = state_->promotionChoices();
    if (!promotions.isEmpty()) {
        QComboBox* box = steChoice(col, steTr("social_template_pick_promo"), promotions, state_->promotionIndex(),
                                   QStringLiteral("socialTemplatePromotion"), body);
        connect(box, &QComboBox::currentIndexChanged, this, [this](int i) { state_->choosePromotion(i); });
    }

    // The first text goes in through the constructor, before textChanged is connected, so it is
    // not sent back to the state.
    text_ = new QPlainTextEdit(state_->text(), body);
    text_->setObjectName(QStringLiteral("socialTemplateText"));
    text_->setPlaceholderText(steTr("social_template_edit_hint"));
    const QFontMetrics fm(text_->font());
    // Room for six lines plus 24 pixels: a line spacing of 16 gives 16 * 6 + 24 = 120.
    text_->setFixedHeight(fm.lineSpacing() * 6 + 24);
    col->addWidget(text_);
    connect(text_, &QPlainTextEdit::textChanged, this, [this] { state_->setText(text_->toPlainText()); });
    connect(state_.get(), &SocialTemplateEditorState::textReplaced, this, [this] {
        // Without the blocker, setPlainText would fire textChanged and hand the state the text it
        // has just supplied, as if the user had typed it.
        const QSignalBlocker quiet(text_);
        text_->setPlainText(state_->text());
    });

    auto* enhance = new QPushButton(steTr("social_enhance_caption"), body);
    enhance->setObjectName(QStringLiteral("socialTemplateEnhance"));
    Theme::setLook(enhance, "text");
    connect(enhance, &QPushButton::clicked, this, [this] { state_->enhance(); });
    auto* enhanceRow = new QHBoxLayout;
    enhanceRow->addStretch(1);
    enhanceRow->addWidget(enhance);
    col->addLayout(enhanceRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* copy = new QPushButton(steTr("social_copy_caption"), body);
    copy->setObjectName(QStringLiteral("socialTemplateCopy"));
    Theme::setLook(copy, "outline sheetCancel");
    // A click handler cannot await, so the copy runs in the background and its failure goes to the
    // log handler under this name.
    connect(copy, &QPushButton::clicked, this, [this] { runInBackground(state_->copy(), logBackgroundFailure(QStringLiteral("template copy"))); });
    buttons->addWidget(copy, 1);
    auto* share = new PrimaryButton(steTr("social_share_caption"), body);
    share->setObjectName(QStringLiteral("socialTemplateShare"));
    connect(share, &QPushButton::clicked, this, [this] { state_->share(); });
    buttons->addWidget(share, 1);
    col->addLayout(buttons);
    l->addWidget(body);

    // The share button only calls the state; the sheet closes when the state asks for it.
    connect(state_.get(), &SocialTemplateEditorState::closeRequested, this, [this] { close(); });
}

// Defined here, where the state's full type is included, because the header only forward declares
// it.
SocialTemplateEditorSheet::~SocialTemplateEditorSheet() = default;
