/*
 * Shows how far a custom domain has come: a status line, the public address and, as the state
 * decides, a success banner, nothing more or three step cards. Widgets aren't updated in place; a
 * change of the state or a tap on the help panel runs rebuild(), which empties the column and
 * makes them anew. Anything that has to outlast a rebuild therefore belongs in the state or in
 * helpOpen_, not in a widget. Clicks travel the other way, as calls into the state to copy a text,
 * switch the zone mode or start verifying.
 */
#include "storefront/ui/site_web_domain_wizard.h"

#include "foundation/app_translations.h"
#include "storefront/site_web_domain_section_state.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const Theme::Tokens& domainTokens() { return Theme::tokens(); }

// There is no default label, so a compiler can warn when Tone gains a value. Grey leaves the
// switch and shares the final return.
QColor domainToneColour(SiteWebDomainSectionState::Tone tone) {
    switch (tone) {
    case SiteWebDomainSectionState::Tone::green: return Theme::successGreen;
    case SiteWebDomainSectionState::Tone::orange: return Theme::orange;
    case SiteWebDomainSectionState::Tone::grey: break;
    }
    return Theme::grey;
}

// The parent owns the label, which wraps unless the caller turns that off. Callers that want a
// colour outside the tones pass Tone::none and set the colour afterwards.
QLabel* domainWizardText(const QString& text, int size, int weight, Theme::Tone tone, QWidget* parent, const QString& name = {}) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

// A rounded panel painted in its own colours, with a border of a chosen width: the step cards
// and the banners, whose marking is their colour and border.
class DomainPanelFrame : public QFrame {
public:
    DomainPanelFrame(const QColor& fill, const QColor& border, qreal borderWidth, QWidget* parent = nullptr)
        : QFrame(parent), fill_(fill), border_(border), width_(borderWidth) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the outline, so the rectangle moves in by half its width: a border
        // of 2 moves it in by 1 and the line ends exactly at the widget's edge.
        const qreal half = width_ / 2.0;
        // An invalid border colour means no border at all.
        p.setPen(border_.isValid() ? QPen(border_, width_) : Qt::NoPen);
        p.setBrush(fill_);
        p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), domainTokens().radii.large, domainTokens().radii.large);
    }

private:
    QColor fill_;
    QColor border_;
    qreal width_;
};

// A small round mark holding a number or a check.
TintLabel* domainStepCircle(const QString& text, const QColor& fill, const QColor& ink, int size, QWidget* parent) {
    // A corner radius of half the size makes the square a circle: 13 for a size of 26.
    auto* c = new TintLabel(fill, size / 2.0, parent);
    c->setFixedSize(size, size);
    c->setAlignment(Qt::AlignCenter);
    // The text "check" is reserved and draws the icon instead of the word, with 4 free on each
    // side: 18 in a circle of 26.
    if (text == QLatin1String("check")) c->setPixmap(Icons::icon(QStringLiteral("check"), ink, size - 8).pixmap(size - 8, size - 8));
    else {
        c->setText(text);
        Theme::setText(c, domainTokens().type.caption, QFont::Bold, Theme::Tone::none);
        Theme::setTextColor(c, ink);
    }
    return c;
}

// The help panel's whole face answers a tap.
class DomainHelpPanel : public DomainPanelFrame {
public:
    DomainHelpPanel(std::function<void()> onTap, QWidget* parent)
        : DomainPanelFrame(Theme::alpha(Theme::info, 0.08), Theme::alpha(Theme::info, 0.3), 1, parent), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Letting go outside the panel cancels the tap. The call must stay the last statement,
        // because it leads to toggleHelp() and a rebuild that replaces this very panel.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// A record's host or value, selectable, that breaks anywhere: a token or a long name has no
// space to wrap at and would push the tile past a phone's width. The break marks shown between
// characters never reach the clipboard.
class DomainValueLabel : public QLabel {
public:
    DomainValueLabel(const QString& value, QWidget* parent) : QLabel(parent), value_(value) {
        QString shown;
        // Each character is followed by a zero-width space, so the shown text is exactly twice as
        // long: "ab" becomes four characters.
        shown.reserve(value.size() * 2);
        for (const QChar c : value) {
            shown.append(c);
            shown.append(QChar(0x200B));
        }
        setText(shown);
        setWordWrap(true);
        // Selecting by keyboard also lets the label take the focus, which it needs for the copy
        // shortcut to reach keyPressEvent.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // The label's built-in menu would offer a copy that bypasses keyPressEvent and keeps the
        // break marks.
        setContextMenuPolicy(Qt::NoContextMenu);
    }
    // The text as it was passed in, without the break marks that text() would include.
    const QString& value() const { return value_; }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Copying is handled here in full, and QLabel never sees the shortcut, as it would put the
        // marked text on the clipboard. With nothing selected the clipboard keeps what it had.
        if (e->matches(QKeySequence::Copy)) {
            QString picked = selectedText();
            picked.remove(QChar(0x200B));
            if (!picked.isEmpty()) QGuiApplication::clipboard()->setText(picked);
            e->accept();
            return;
        }
        QLabel::keyPressEvent(e);
    }

private:
    QString value_;
};

}  // namespace

SiteWebDomainWizard::SiteWebDomainWizard(SiteWebDomainSectionState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("SiteWebDomainWizard"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(domainTokens().spacing.l);
    // The state's changed signal is the only link needed: the calls made by the buttons show up
    // here once the state reports them. The first rebuild has to wait until column_ exists.
    connect(&state_, &SiteWebDomainSectionState::changed, this, &SiteWebDomainWizard::rebuild);
    rebuild();
}

void SiteWebDomainWizard::toggleHelp() {
    // The flag is kept in the wizard because the panel it describes doesn't outlive the rebuild
    // that follows.
    helpOpen_ = !helpOpen_;
    rebuild();
}

void SiteWebDomainWizard::rebuild() {
    clearLayout(column_);
    // The new content can be much shorter or taller than the old, so the layout around the wizard
    // is told to ask for its size again.
    updateGeometry();
    column_->addWidget(statusLine());
    column_->addWidget(addressRow());
    // The banner and the empty case are finished here; only the steps case leaves the switch and
    // goes on to the cards.
    switch (state_.below()) {
    case SiteWebDomainSectionState::Below::successBanner: column_->addWidget(successBanner()); return;
    case SiteWebDomainSectionState::Below::nothing: return;
    case SiteWebDomainSectionState::Below::steps: break;
    }
    const int current = state_.currentStep();
    column_->addWidget(domainWizardText(T("public_website_domain_steps_title"), domainTokens().type.large, QFont::Bold, Theme::Tone::ink, this,
                                  QStringLiteral("domainStepsTitle")));
    column_->addWidget(progressBar(current));

    // The contents of the cards are first made as children of the wizard; stepCard() then moves
    // them into their card.
    auto* first = new QWidget(this);
    auto* fl = new QVBoxLayout(first);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(domainTokens().spacing.m);
    fl->addWidget(domainWizardText(T("public_website_domain_step_1_hint"), domainTokens().type.small, QFont::Normal, Theme::Tone::slateDark, first));
    // The choice of zone and its hint appear for a subdomain only; any other domain goes straight
    // to the help and the records.
    if (state_.isSubdomain()) {
        fl->addWidget(zoneModeSelector());
        fl->addWidget(domainWizardText(state_.zoneHint(), domainTokens().type.small, QFont::Normal, Theme::Tone::slateDark, first,
                                 QStringLiteral("domainZoneHint")));
    }
    fl->addWidget(registrarHelp());
    // The count comes from displayedRecords(), but recordTile() reads recordRows(). The second
    // list must be at least as long as the first, or its at() throws.
    for (int i = 0; i < int(state_.displayedRecords().size()); ++i) fl->addWidget(recordTile(i));
    // Step 1 counts as done only while step 2 is the current one.
    column_->addWidget(stepCard(1, T("public_website_domain_step_1"), current == 1, current == 2, first));

    auto* second = new QWidget(this);
    auto* sl = new QVBoxLayout(second);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(domainTokens().spacing.m);
    sl->addWidget(domainWizardText(state_.step2Hint(), domainTokens().type.small, QFont::Normal, Theme::Tone::slateDark, second));
    QLabel* note = domainWizardText(T("public_website_domain_propagation_note"), domainTokens().type.caption, QFont::Normal, Theme::Tone::slate,
                              second, QStringLiteral("domainPropagationNote"));
    // The change starts from the label's own font, so the size and weight it holds are kept and
    // only the slant is added.
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    sl->addWidget(note);
    column_->addWidget(stepCard(2, state_.step2Title(), current == 2, false, second));

    auto* third = new QWidget(this);
    auto* tl = new QVBoxLayout(third);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(domainTokens().spacing.m);
    tl->addWidget(domainWizardText(T("public_website_domain_step_3_hint"), domainTokens().type.small, QFont::Normal, Theme::Tone::slateDark, third));
    // Aligned left, the button keeps its natural width instead of filling the card.
    tl->addWidget(verifyButton(), 0, Qt::AlignLeft);
    // Both flags are fixed to false, so this card keeps its number and plain border whatever the
    // current step is.
    column_->addWidget(stepCard(3, T("public_website_domain_step_3"), false, false, third));
}

QWidget* SiteWebDomainWizard::statusLine() {
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("domainStatusLine"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(domainTokens().spacing.m);
    const QColor colour = domainToneColour(state_.tone());
    // The icon depends on domaineActif() and the colour on tone(), two separate answers of the
    // state; icon and label share the one colour.
    row->addWidget(Icons::label(state_.domaineActif() ? QStringLiteral("check_circle") : QStringLiteral("info"), colour, 20, line), 0,
                   Qt::AlignVCenter);
    QLabel* label = domainWizardText(state_.statusLabel(), domainTokens().type.body, QFont::DemiBold, Theme::Tone::none, line,
                               QStringLiteral("domainStatusLabel"));
    Theme::setTextColor(label, colour);
    row->addWidget(label, 1);
    return line;
}

QWidget* SiteWebDomainWizard::addressRow() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("domainPublicAddress"));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(domainTokens().spacing.xs);
    l->addWidget(domainWizardText(state_.publicUrlLabel(), domainTokens().type.caption, QFont::DemiBold, Theme::Tone::slate, box));
    auto* row = new QHBoxLayout;
    row->setSpacing(domainTokens().spacing.m);
    // The label puts break marks into the address it shows, so the button beside it doesn't read
    // the label but has the state do the copying.
    auto* address = new DomainValueLabel(state_.publicUrl(), box);
    address->setObjectName(QStringLiteral("domainPublicUrl"));
    Theme::setText(address, domainTokens().type.body, QFont::Bold, Theme::Tone::brand);
    row->addWidget(address, 1);
    auto* copy = new QToolButton(box);
    copy->setObjectName(QStringLiteral("domainPublicUrlCopy"));
    copy->setIcon(Icons::icon(QStringLiteral("content_copy"), Theme::slateDark, 18));
    copy->setToolTip(T("copy"));
    copy->setAutoRaise(true);
    Theme::setLook(copy, "icon");
    connect(copy, &QToolButton::clicked, this, [this] { state_.copyUrl(); });
    row->addWidget(copy, 0, Qt::AlignVCenter);
    l->addLayout(row);
    return box;
}

QWidget* SiteWebDomainWizard::successBanner() {
    auto* banner = new DomainPanelFrame(Theme::alpha(Theme::successGreen, 0.1), Theme::alpha(Theme::successGreen, 0.3), 1, this);
    banner->setObjectName(QStringLiteral("domainSuccessBanner"));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(domainTokens().spacing.base);
    row->addWidget(Icons::label(QStringLiteral("star"), Theme::successGreen, 22, banner), 0, Qt::AlignTop);
    row->addWidget(domainWizardText(T("public_website_domain_active_success"), domainTokens().type.body, QFont::DemiBold, Theme::Tone::ink, banner),
                   1);
    return banner;
}

// Steps before the current one show a check, the current one its number and a bold label, later
// ones a number on grey. With current 2 that is a check, a bold 2 and a grey 3.
QWidget* SiteWebDomainWizard::progressBar(int current) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("domainStepProgressBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(domainTokens().spacing.s);
    // The order matters: labels[i] belongs to step i + 1.
    const char* labels[] = {"public_website_domain_step_label_dns", "public_website_domain_step_label_wait",
                            "public_website_domain_step_label_verify"};
    for (int i = 0; i < 3; ++i) {
        const int step = i + 1;
        if (i > 0) {
            // A thin line level with the circles' middles.
            auto* holder = new QVBoxLayout;
            // The margin of 12 plus half the line's height of 2 makes 13, the middle of a circle
            // of 26.
            holder->setContentsMargins(0, 12, 0, 0);
            auto* join = new QFrame(bar);
            join->setFixedHeight(2);
            join->setMinimumWidth(12);
            Theme::setLook(join, "divider");
            holder->addWidget(join);
            holder->addStretch(1);
            // The joining lines have stretch 1 and the step cells 0, so spare width goes into the
            // lines.
            row->addLayout(holder, 1);
        }
        auto* cell = new QWidget(bar);
        cell->setObjectName(QStringLiteral("domainProgressStep%1").arg(step));
        auto* cl = new QVBoxLayout(cell);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(domainTokens().spacing.xs);
        const bool before = step < current, now = step == current;
        const QColor fill = before || now ? Theme::brand : Theme::greyLight;
        const QColor ink = before || now ? Theme::onBrand : Theme::slateDark;
        cl->addWidget(domainStepCircle(before ? QStringLiteral("check") : QString::number(step), fill, ink, 26, cell), 0, Qt::AlignHCenter);
        QLabel* label = domainWizardText(T(labels[i]), domainTokens().type.caption, now ? QFont::Bold : QFont::Normal,
                                   now ? Theme::Tone::ink : Theme::Tone::slate, cell);
        // domainWizardText() turns wrapping on; off again, the label asks for the width of its
        // whole text and the cell stays wide enough for it.
        label->setWordWrap(false);
        label->setAlignment(Qt::AlignHCenter);
        cl->addWidget(label, 0, Qt::AlignHCenter);
        row->addWidget(cell, 0);
    }
    return bar;
}

// The current flag goes before done for the fill, border and circle colour, while the check mark
// depends on done alone. Step 1 with done set gets a check on a green circle, a pale green border
// and the plain fill.
QWidget* SiteWebDomainWizard::stepCard(int number, const QString& title, bool current, bool done, QWidget* content) {
    const QColor fill = current ? Theme::alpha(Theme::brand, 0.06) : Theme::surface;
    const QColor border = current ? Theme::brand : done ? Theme::alpha(Theme::successGreen, 0.4) : Theme::border;
    auto* card = new DomainPanelFrame(fill, border, current ? 2 : 1, this);
    card->setObjectName(QStringLiteral("domainStepCard%1").arg(number));
    card->setProperty("current", current);
    card->setProperty("done", done);
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(14, 12, 14, 14);
    l->setSpacing(domainTokens().spacing.m);
    auto* head = new QHBoxLayout;
    head->setSpacing(domainTokens().spacing.base);
    const QColor circle = current ? Theme::brand : done ? Theme::successGreen : Theme::charcoal;
    head->addWidget(domainStepCircle(done ? QStringLiteral("check") : QString::number(number), circle, Theme::onBrand, 26, card), 0,
                    Qt::AlignTop);
    head->addWidget(domainWizardText(title, domainTokens().type.control, QFont::Bold, Theme::Tone::ink, card,
                               QStringLiteral("domainStepTitle%1").arg(number)),
                    1);
    l->addLayout(head);
    // From here on the card owns the content, so removing the card from the column disposes of
    // both.
    content->setParent(card);
    l->addWidget(content);
    return card;
}

QWidget* SiteWebDomainWizard::zoneModeSelector() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("domainZoneModeSelector"));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(domainTokens().spacing.s);
    l->addWidget(domainWizardText(T("public_website_domain_zone_mode_title"), domainTokens().type.small, QFont::DemiBold, Theme::Tone::ink, box));
    auto* tabs = new QTabBar(box);
    tabs->setObjectName(QStringLiteral("domainZoneModeTabs"));
    tabs->setExpanding(false);
    tabs->setDrawBase(false);
    tabs->setElideMode(Qt::ElideNone);
    tabs->setUsesScrollButtons(false);
    tabs->addTab(T("public_website_domain_zone_mode_parent"));
    tabs->addTab(T("public_website_domain_zone_mode_delegated"));
    Theme::setLook(tabs, "segmented");
    // Selected before currentChanged is connected. These tabs are made anew in each rebuild, and a
    // signal at this point would queue a setZoneMode() that nobody asked for.
    tabs->setCurrentIndex(state_.zoneMode() == StorefrontDnsZoneMode::delegated ? 1 : 0);
    // Index 1 is the delegated zone because of the order of the addTab() calls above. The queued
    // call has the wizard as its context, so Qt drops it if the wizard is destroyed first.
    connect(tabs, &QTabBar::currentChanged, this, [this](int index) {
        const StorefrontDnsZoneMode mode = index == 1 ? StorefrontDnsZoneMode::delegated : StorefrontDnsZoneMode::parent;
        // The tab bar is rebuilt with the records: let its own signal end first.
        QMetaObject::invokeMethod(this, [this, mode] { state_.setZoneMode(mode); }, Qt::QueuedConnection);
    });
    l->addWidget(tabs, 0, Qt::AlignLeft);
    l->addWidget(domainWizardText(state_.zoneModeZoneText(), domainTokens().type.caption, QFont::Normal, Theme::Tone::slate, box,
                            QStringLiteral("domainZoneName")));
    return box;
}

// The loop at the end only reaches labels that already exist, so a new text has to be added to the
// panel before it.
QWidget* SiteWebDomainWizard::registrarHelp() {
    auto* panel = new DomainHelpPanel([this] { toggleHelp(); }, this);
    panel->setObjectName(QStringLiteral("domainRegistrarHelp"));
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(12, 10, 12, 10);
    l->setSpacing(domainTokens().spacing.s);
    auto* head = new QHBoxLayout;
    head->setSpacing(domainTokens().spacing.m);
    head->addWidget(Icons::label(QStringLiteral("help_outline"), Theme::info, 20, panel), 0, Qt::AlignTop);
    head->addWidget(domainWizardText(T("public_website_domain_registrar_help_title"), domainTokens().type.small, QFont::DemiBold, Theme::Tone::ink,
                               panel),
                    1);
    // The arrow is picked once, when the panel is made; a tap changes it by way of helpOpen_ and a
    // new panel.
    head->addWidget(Icons::label(helpOpen_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), Theme::slateDark, 20, panel), 0,
                    Qt::AlignTop);
    l->addLayout(head);
    if (helpOpen_)
        l->addWidget(domainWizardText(T("public_website_domain_registrar_help_body"), domainTokens().type.small, QFont::Normal, Theme::Tone::slateDark,
                                panel, QStringLiteral("domainRegistrarHelpBody")));
    // Taps on the texts reach the panel.
    for (QLabel* child : panel->findChildren<QLabel*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return panel;
}

QWidget* SiteWebDomainWizard::recordTile(int index) {
    const std::vector<SiteWebDomainSectionState::RecordRow> rows = state_.recordRows();
    // A copy, because the list is gone when this function returns. The two copy buttons capture it
    // by value in turn and so act on the very row shown in the tile.
    const SiteWebDomainSectionState::RecordRow row = rows.at(std::size_t(index));
    auto* tile = new DomainPanelFrame(Theme::surface, Theme::border, 1, this);
    tile->setObjectName(QStringLiteral("domainRecordTile%1").arg(index));
    auto* l = new QVBoxLayout(tile);
    l->setContentsMargins(12, 10, 12, 10);
    l->setSpacing(domainTokens().spacing.s);
    l->addWidget(domainWizardText(row.type, domainTokens().type.body, QFont::Bold, Theme::Tone::ink, tile,
                            QStringLiteral("domainRecordType%1").arg(index)));
    l->addWidget(copyRow(QStringLiteral("domainRecordHost%1").arg(index), T("public_website_domain_dns_host"), row.hostLabel, row.fullHost,
                         [this, row] { state_.copyHost(row); }));
    if (!row.aliasesText.isEmpty())
        l->addWidget(domainWizardText(row.aliasesText, domainTokens().type.caption, QFont::Normal, Theme::Tone::slate, tile,
                                QStringLiteral("domainRecordAliases%1").arg(index)));
    // A value has no longer form to show, so the second text is left empty and copyRow() leaves
    // out its line.
    l->addWidget(copyRow(QStringLiteral("domainRecordValue%1").arg(index), T("public_website_domain_dns_value"), row.value, QString(),
                         [this, row] { state_.copyValue(row); }));
    return tile;
}

// The given name is also the stem for the parts: "domainRecordHost0" holds
// "domainRecordHost0Text", "domainRecordHost0Copy" and, with a second line,
// "domainRecordHost0Full".
QWidget* SiteWebDomainWizard::copyRow(const QString& name, const QString& label, const QString& value, const QString& second,
                                      std::function<void()> onCopy) {
    auto* box = new QWidget(this);
    box->setObjectName(name);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(domainTokens().spacing.m);
    QLabel* caption = domainWizardText(label, domainTokens().type.caption, QFont::DemiBold, Theme::Tone::slate, box);
    // One fixed width for the captions makes the texts of the host and value rows start at the
    // same x.
    caption->setFixedWidth(64);
    caption->setWordWrap(false);
    row->addWidget(caption, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* main = new DomainValueLabel(value, box);
    main->setObjectName(name + QStringLiteral("Text"));
    Theme::setText(main, domainTokens().type.body, QFont::Bold, Theme::Tone::ink);
    texts->addWidget(main);
    if (!second.isEmpty() && second != value) {
        auto* full = new DomainValueLabel(second, box);
        full->setObjectName(name + QStringLiteral("Full"));
        Theme::setText(full, domainTokens().type.caption, QFont::Normal, Theme::Tone::slate);
        texts->addWidget(full);
    }
    row->addLayout(texts, 1);
    auto* copy = new QToolButton(box);
    copy->setObjectName(name + QStringLiteral("Copy"));
    copy->setIcon(Icons::icon(QStringLiteral("content_copy"), Theme::slateDark, 18));
    copy->setToolTip(T("copy"));
    copy->setAutoRaise(true);
    Theme::setLook(copy, "icon");
    connect(copy, &QToolButton::clicked, this, [onCopy] { onCopy(); });
    row->addWidget(copy, 0, Qt::AlignTop);
    return box;
}

QWidget* SiteWebDomainWizard::verifyButton() {
    auto* b = new QPushButton(T(state_.verifying() ? "public_website_domain_verifying" : "public_website_domain_verify"), this);
    b->setObjectName(QStringLiteral("domainVerify"));
    Theme::setLook(b, "outlined");
    b->setMinimumHeight(40);
    // While verifying the icon is left out, since the spinner takes its place.
    if (!state_.verifying()) Icons::setLeadingIcon(b, QStringLiteral("check_circle"), Theme::brand, 18);
    // A disabled button sends no clicks, so a second verification can't be started from here while
    // one is running.
    b->setEnabled(!state_.verifying() && state_.mayManage());
    if (state_.verifying()) {
        auto* spin = new Spinner(16, 2, Theme::brand, b);
        // Placed by hand, as the button has no layout: 12 above, 16 of spinner and 12 below fill
        // the minimum height of 40. The leading spaces in the text keep the words clear of it.
        spin->move(10, 12);
        b->setText(QStringLiteral("      ") + b->text());
    }
    connect(b, &QPushButton::clicked, this, [this] { state_.startVerify(); });
    return b;
}
