/*
 * Lays out a settings page as a coloured action bar over a side list and a main panel, and
 * switches between sections that all stay built. A click on a side tile or a drawer entry goes to
 * the shared selection state, whose change signal makes showSelected update pages, tiles, drawer
 * and headings together. The width decides the layout: relayout runs at the end of construction
 * and on each resize, and shows either the side list or the bar's menu button. Both save buttons
 * follow one flag, which save checks again before running the caller's callback.
 */
#include "storefront/ui/site_web_settings_shell.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "storefront/ui/site_web_section_nav_tile.h"
#include "storefront/ui/site_web_settings_section.h"
#include "storefront/ui/site_web_settings_end_drawer.h"
#include "storefront/ui/site_web_url_preview.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/page_back.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The content is resized to the viewport, so wrapped texts follow its width; with the horizontal
// bar off, nothing wider could be scrolled into view. The scroll area takes ownership of the
// content.
QScrollArea* siteWebShellScroll(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}
}  // namespace

// in_ is declared before state_, so it is filled first and state_ reads the sections from the
// moved-in copy. Swapping the two members would make state_ read an object not yet constructed.
SiteWebSettingsShell::SiteWebSettingsShell(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), state_(in_.sections, in_.initialSection) {
    setObjectName(QStringLiteral("SiteWebSettingsShell"));
    const auto& sp = Theme::tokens().spacing;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The action bar: the section shown (phones), the drawer's button (phones) and "save".
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("SiteWebSettingsBar"));
    bar->setAutoFillBackground(true);
    QPalette bp = bar->palette();
    bp.setColor(QPalette::Window, Theme::brand);
    bar->setPalette(bp);
    auto* barRow = new QHBoxLayout(bar);
    // The right end leaves room for the window's connection mark drawn over every bar.
    barRow->setContentsMargins(sp.xxl, sp.m, 56, sp.m);
    if (in_.onBack) {
        QToolButton* back = PageBack::button(Qt::white, bar);
        Theme::setLook(back, "barIcon");
        connect(back, &QToolButton::clicked, this, [this] { in_.onBack(); });
        barRow->addWidget(back);
    }
    auto* barTitles = new QVBoxLayout;
    barTitles->setSpacing(0);
    barTitles->addWidget(siteWebSettingsText(in_.subtitle, 17, 600, Qt::white, bar));
    barSection_ = siteWebSettingsText(QString(), 12, 400, QColor(255, 255, 255, 220), bar);
    barTitles->addWidget(barSection_);
    barRow->addLayout(barTitles, 1);
    menuButton_ = new QPushButton(bar);
    menuButton_->setObjectName(QStringLiteral("SiteWebSettingsMenu"));
    menuButton_->setFlat(true);
    Theme::setLook(menuButton_, "barText");
    menuButton_->setIcon(Icons::icon(QStringLiteral("menu_open"), Qt::white, 22));
    menuButton_->setToolTip(T("site_web_settings_open_menu"));
    connect(menuButton_, &QPushButton::clicked, this, &SiteWebSettingsShell::openMenu);
    barRow->addWidget(menuButton_);
    barSave_ = new QPushButton(T("save"), bar);
    barSave_->setObjectName(QStringLiteral("SiteWebSettingsBarSave"));
    barSave_->setFlat(true);
    Theme::setLook(barSave_, "barText");
    QPalette sp2 = barSave_->palette();
    sp2.setColor(QPalette::ButtonText, Qt::white);
    // Setting ButtonText without a group covers the disabled state too, so the dimmed tone has to
    // come after the white or it would be overwritten.
    sp2.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(255, 255, 255, 110));
    barSave_->setPalette(sp2);
    connect(barSave_, &QPushButton::clicked, this, &SiteWebSettingsShell::save);
    barRow->addWidget(barSave_);
    outer->addWidget(bar);

    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(sp.xxl, sp.l, sp.xxl, sp.xxl);
    row->setSpacing(sp.xxl);
    sidebar_ = buildSidebar();
    row->addWidget(sidebar_);

    // The main panel: heading, the intro on publication, every section's content, "save".
    auto* main = new Card(body);
    main->setObjectName(QStringLiteral("SiteWebSettingsMainPanel"));
    auto* mcol = new QVBoxLayout(main);
    mcol->setContentsMargins(Card::shadowMargins() + QMargins(sp.x4, sp.xxl, sp.x4, sp.xxl));
    mcol->setSpacing(sp.m);
    heading_ = siteWebSettingsText(QString(), 18, 600, Theme::darkText, main);
    heading_->setObjectName(QStringLiteral("SiteWebSettingsHeading"));
    subheading_ = siteWebSettingsText(QString(), 13, 400, Theme::mutedText, main);
    mcol->addWidget(heading_);
    mcol->addWidget(subheading_);
    auto* content = new QWidget;
    auto* ccol = new QVBoxLayout(content);
    ccol->setContentsMargins(0, sp.l, sp.xs, sp.l);
    ccol->setSpacing(sp.l);
    intro_ = siteWebSettingsText(in_.introText, 13, 400, Theme::mutedText, content);
    intro_->setObjectName(QStringLiteral("SiteWebSettingsIntro"));
    ccol->addWidget(intro_);
    // Every section stays built; only the selected one is shown, and a hidden one takes no
    // input or focus.
    for (SiteWebSettingsSectionId id : in_.sections) {
        // A section listed without a view, or with a null one, gets an empty widget. Each listed
        // id thus has an entry in pages_, and selecting it shows a blank panel under its heading.
        auto it = in_.sectionViews.find(id);
        QWidget* view = it != in_.sectionViews.end() && it->second ? it->second : new QWidget;
        view->setParent(content);
        pages_[id] = view;
        ccol->addWidget(view);
    }
    ccol->addStretch(1);
    mcol->addWidget(siteWebShellScroll(content), 1);
    // The row goes into the layout, while the button itself comes back through the last argument;
    // setSaveEnabled needs that pointer to dim it along with the one in the bar.
    bottomSave_ = nullptr;
    QWidget* saveRow = MakeForm::successBtn([this] { save(); }, T("save"), {}, &bottomSave_);
    mcol->addWidget(saveRow);
    row->addWidget(main, 1);
    outer->addWidget(body, 1);

    // The drawer is a child of the shell but sits in no layout, so it can lie over the page
    // instead of taking a share of it.
    drawer_ = new SiteWebSettingsEndDrawer(in_.title, in_.subtitle, in_.sections, this);
    connect(drawer_, &SiteWebSettingsEndDrawer::picked, &state_, &SiteWebSettingsShellState::select);
    // Focus is dropped ahead of the page swap: a line edit then ends its edit through the
    // focus-out, and Qt has no focus to pass on to another field when the old page is hidden.
    connect(&state_, &SiteWebSettingsShellState::aboutToSwitch, this, [] {
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    });
    connect(&state_, &SiteWebSettingsShellState::selectedChanged, this, &SiteWebSettingsShell::showSelected);
    // The signals only report later changes, so these calls set the first state by hand. They come
    // last because showSelected and relayout use drawer_ without a null check.
    setSaveEnabled(bool(in_.onSave));
    showSelected();
    relayout();
}

// Called before the main panel and the drawer exist, so it may use only in_, state_ and the
// widgets it creates. The returned column has no parent until the body's layout takes it.
QWidget* SiteWebSettingsShell::buildSidebar() {
    const auto& sp = Theme::tokens().spacing;
    auto* column = new QWidget;
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, sp.xs, 0);
    col->setSpacing(sp.l);

    auto* header = new Card(column);
    auto* hcol = new QVBoxLayout(header);
    hcol->setContentsMargins(Card::shadowMargins() + QMargins(sp.xxl, sp.xxl, sp.xxl, sp.xxl));
    auto* icon = Icons::label(in_.headerIcon, Qt::white, 32, header);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(64, 64);
    icon->setAutoFillBackground(true);
    QPalette ip = icon->palette();
    ip.setColor(QPalette::Window, Theme::brand);
    icon->setPalette(ip);
    hcol->addWidget(icon, 0, Qt::AlignHCenter);
    auto* name = siteWebSettingsText(in_.subtitle, 20, 600, Theme::darkText, header);
    name->setAlignment(Qt::AlignCenter);
    auto* title = siteWebSettingsText(in_.title, 13, 400, Theme::mutedText, header);
    title->setAlignment(Qt::AlignCenter);
    hcol->addWidget(name);
    hcol->addWidget(title);
    col->addWidget(header);

    auto* status = new Card(column);
    statusCard_ = status;
    auto* srow = new QHBoxLayout(status);
    srow->setContentsMargins(Card::shadowMargins() + QMargins(sp.xxl, sp.l, sp.xxl, sp.l));
    statusIcon_ = new QLabel(status);
    srow->addWidget(statusIcon_);
    auto* scol = new QVBoxLayout;
    scol->addWidget(siteWebSettingsText(T("public_website_section_publication"), 12, 600, Theme::mutedText, status));
    statusValue_ = siteWebSettingsText(QString(), 16, 600, Theme::darkText, status);
    statusValue_->setObjectName(QStringLiteral("SiteWebSettingsStatus"));
    scol->addWidget(statusValue_);
    srow->addLayout(scol, 1);
    col->addWidget(status);

    auto* address = new Card(column);
    addressCard_ = address;
    address->setObjectName(QStringLiteral("SiteWebSettingsAddressCard"));
    auto* acol = new QVBoxLayout(address);
    acol->setContentsMargins(Card::shadowMargins() + QMargins(sp.xxl, sp.l, sp.xxl, sp.l));
    acol->addWidget(siteWebSettingsText(T("public_website_url"), 12, 600, Theme::mutedText, address));
    // The preview keeps the label; the pointer borrowed here lets setPublicUrl change the text,
    // and since the copy button reads that same label, it copies the new address as well.
    auto* preview = new SiteWebUrlPreview(T(in_.isEnterprise ? "public_enterprise_website_url" : "public_website_url"), in_.publicUrl, address);
    addressText_ = preview->urlLabel();
    acol->addWidget(preview);
    col->addWidget(address);

    auto* nav = new Card(column);
    auto* ncol = new QVBoxLayout(nav);
    ncol->setContentsMargins(Card::shadowMargins() + QMargins(sp.m, sp.l, sp.m, sp.l));
    ncol->setSpacing(sp.xxs);
    ncol->addWidget(siteWebSettingsText(T("site_web_settings_sections"), 12, 600, Theme::mutedText, nav));
    for (SiteWebSettingsSectionId id : in_.sections) {
        auto* tile = new SiteWebSectionNavTile(id, false, nav);
        connect(tile, &SiteWebSectionNavTile::tapped, &state_, &SiteWebSettingsShellState::select);
        tiles_.push_back(tile);
        ncol->addWidget(tile);
    }
    col->addWidget(nav);
    col->addStretch(1);
    auto* scroll = siteWebShellScroll(column);
    scroll->setFixedWidth(360);
    // The first values take the same path as later updates, once the labels and cards exist: a
    // blank address hides its card, and the status gets its text, icon and border colour.
    setPublished(in_.isPublished);
    setPublicUrl(in_.publicUrl);
    return scroll;
}

// Rewrites the whole display from state_ rather than from what was shown before, so a repeated
// call gives the same result.
void SiteWebSettingsShell::showSelected() {
    const SiteWebSettingsSectionId sel = state_.selected();
    for (auto& [id, page] : pages_) page->setVisible(id == sel);
    for (SiteWebSectionNavTile* t : tiles_) t->setSelected(t->id() == sel);
    drawer_->setSelected(sel);
    const QString label = T(SiteWebSettingsSections::labelKey(sel));
    // The key may come back empty; the line is then hidden and no empty key is sent to the
    // translations. The page's own domain key is passed along for the lookup.
    const QString sub = SiteWebSettingsSections::subtitleKey(sel, in_.domainSubtitleKey);
    heading_->setText(label);
    subheading_->setText(sub.isEmpty() ? QString() : T(sub));
    subheading_->setVisible(!sub.isEmpty());
    barSection_->setText(label);
    // Both conditions are needed: on publication without an intro text, a visible label would
    // still take a row and its spacing.
    intro_->setVisible(sel == SiteWebSettingsSectionId::publication && !in_.introText.isEmpty());
}

void SiteWebSettingsShell::relayout() {
    // The shell's own size is measured, not the screen's, so narrowing a desktop window can bring
    // the phone layout.
    phone_ = isMobile(ScreenMetrics{QSizeF(size()), 1.0});
    sidebar_->setVisible(!phone_);
    menuButton_->setVisible(phone_);
    barSection_->setVisible(phone_);
    // Outside the phone layout the drawer's button is hidden and openMenu does nothing, so an open
    // drawer is closed. One that stays visible is resized by hand to cover the shell.
    if (!phone_) drawer_->close();
    if (drawer_->isVisible()) drawer_->setGeometry(rect());
}

void SiteWebSettingsShell::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

void SiteWebSettingsShell::openMenu() {
    if (phone_) drawer_->open();
}

void SiteWebSettingsShell::setSaveEnabled(bool enabled) {
    // The request counts only if there is a callback: setSaveEnabled(true) on a shell without
    // onSave leaves both buttons dimmed and saveEnabled() false.
    saveEnabled_ = enabled && bool(in_.onSave);
    barSave_->setEnabled(saveEnabled_);
    if (bottomSave_) bottomSave_->setEnabled(saveEnabled_);
}

void SiteWebSettingsShell::save() {
    if (saveEnabled_ && in_.onSave) in_.onSave();
}

void SiteWebSettingsShell::setPublicUrl(const QString& url) {
    in_.publicUrl = url;
    if (addressText_) addressText_->setText(url);
    // Only this test trims: an address of two spaces is kept as given in in_ and in the label, yet
    // hides the card.
    if (addressCard_) addressCard_->setVisible(!url.trimmed().isEmpty());
}

void SiteWebSettingsShell::setPublished(bool published) {
    in_.isPublished = published;
    if (!statusValue_) return;
    statusValue_->setText(T(published ? "status_active" : "status_inactive"));
    const QColor tone = published ? Theme::brand : Theme::slate;
    statusIcon_->setPixmap(Icons::icon(published ? QStringLiteral("language") : QStringLiteral("link_off"), tone, 24).pixmap(24, 24));
    // The card is held as a plain QWidget, so the cast is needed to reach its border colour, which
    // takes the same tone as the icon.
    if (auto* card = qobject_cast<Card*>(statusCard_)) card->setBorderColor(tone);
}

// Gives null for an id outside the listed sections; a listed one that came without a view gives
// its blank widget. The shell keeps ownership.
QWidget* SiteWebSettingsShell::sectionView(SiteWebSettingsSectionId id) const {
    auto it = pages_.find(id);
    return it == pages_.end() ? nullptr : it->second;
}
