/*
 * Draws the two-step Meta set-up, Facebook first and then Instagram, entirely from a
 * MetaApiSetupSheetState. The view holds no connection data of its own: a click starts a coroutine
 * on the state, the state emits changed, and rebuild() throws the widgets away and makes them
 * again. The state asks its questions through ports, which put the page chooser and the disconnect
 * confirmation over the view. Once built, the view needs start() to load the status, and closing
 * the state is what ends its work when the view goes.
 */
#include "meta/ui/meta_api_setup_view.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "meta/meta_services.h"
#include "meta/ui/facebook_page_picker_sheet.h"
#include "meta/ui/meta_facebook_page_info_sheet.h"
#include "meta/ui/meta_ui_feedback.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using MasChip = MetaApiSetupSheetState::Chip;

// A step's round mark: a green disc with a check once done, a pale green disc with its number
// while current, grey otherwise.
class MasMark : public QWidget {
public:
    // The size is both width and height, and the paint code derives the glyph and number sizes
    // from it, so one class serves the 28 px chips and the 26 px card marks.
    MasMark(int number, MasChip chip, QColor accent, int size, QWidget* parent)
        : QWidget(parent), number_(number), chip_(chip), accent_(accent) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme::Colors& c = Theme::tokens().colors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Done is tested first, then current; what remains is idle and takes the divider colour.
        // The accent tints the current mark alone, since a done mark is in the brand colour
        // whatever the step.
        const QColor fill = chip_ == MasChip::done ? c.brand : chip_ == MasChip::current ? Theme::alpha(accent_, 0.14) : c.divider;
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // Half a pixel is taken off each side so that the smoothed edge of the disc stays inside
        // the widget and is not cut off.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        if (chip_ == MasChip::done) {
            p.setPen(c.onBrand);
            // Integer arithmetic, multiplied before dividing: a 28 px mark gives 168 / 10 = 16 and
            // a 26 px mark 156 / 10 = 15. Writing 6 / 10 first would give 0.
            p.setFont(QFont(Theme::iconFamily(), height() * 6 / 10));
            p.drawText(rect(), Qt::AlignCenter, Icons::glyph(QStringLiteral("check")));
            // The check takes the number's place, so the drawing ends here.
            return;
        }
        p.setPen(chip_ == MasChip::current ? accent_ : c.grey);
        p.setFont(Theme::font(height() / 2, 800));
        p.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
    MasChip chip_;
    QColor accent_;
};

// The line between the chips: green and thicker once Facebook is connected.
class MasLine : public QWidget {
public:
    MasLine(bool on, QWidget* parent) : QWidget(parent), on_(on) {
        setFixedHeight(4);
        setMinimumWidth(24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme::Colors& c = Theme::tokens().colors;
        QPainter p(this);
        const int h = on_ ? 3 : 1;
        // Centred in the fixed height of 4 with whole pixels: the thick line starts at (4 - 3) / 2
        // = 0, the thin one at (4 - 1) / 2 = 1.
        p.fillRect(QRect(0, (height() - h) / 2, width(), h), on_ ? c.brand : c.border);
    }

private:
    bool on_;
};

// A step card's frame: a green border once done, greyed while locked.
class MasCard : public QWidget {
public:
    MasCard(bool done, bool locked, QWidget* parent) : QWidget(parent), done_(done), locked_(locked) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme::Tokens& t = Theme::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(done_ ? t.colors.brand : t.colors.border, done_ ? 1.5 : 1));
        p.setBrush(locked_ ? t.colors.paleField : t.colors.surface);
        // The outline is drawn centred on the rectangle's edge, so the 1.5 px pen reaches 0.75 px
        // outwards; the 1 px inset keeps that inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), t.radii.large, t.radii.large);
    }

private:
    bool done_;
    bool locked_;
};

// Makes the wrapping labels used across this view, for fixed wording as well as for page names,
// account names and load errors.
QLabel* masText(const QString& text, int size, int weight, Theme::Tone tone, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    // Some of these texts come from the connected accounts. Plain text shows characters such as <
    // and & as they are, where QLabel's automatic mode might read them as markup.
    l->setTextFormat(Qt::PlainText);
    Theme::setText(l, size, weight, tone);
    return l;
}

// Runs the page chooser for the state's port. The host comes as a QPointer because it may be
// destroyed before the port is used; a host that is gone gives no choice, the same answer as
// leaving the chooser without a page.
QCoro::Task<std::optional<QString>> masChoose(QPointer<QWidget> host, QList<MetaFacebookOAuthPageOption> pages) {
    if (!host) co_return std::nullopt;
    auto choosing = chooseFacebookPage(host, std::move(pages));
    std::optional<QString> chosen = co_await choosing;
    co_return chosen;
}

// Asks before disconnecting. A host that is gone answers false, so a question that could not be
// shown never counts as consent.
QCoro::Task<bool> masConfirm(QPointer<QWidget> host) {
    if (!host) co_return false;
    auto asking = CheckoutUiTheme::confirmDialog(host, T("meta_facebook_disconnect_confirm_title"),
                                                 T("meta_facebook_disconnect_confirm_message"), T("meta_facebook_disconnect"), T("cancel"));
    const bool yes = co_await asking;
    co_return yes;
}

// What masStepCard() needs to draw either step, so that the two cards differ only in their data.
// The key fields are translation keys, looked up when the card is built, while detail is shown as
// it stands and may be empty. buttonBusy is separate from buttonEnabled so that a button at work
// can be told from one that is merely unavailable.
struct MasStep {
    int number;
    QString icon;
    QString titleKey;
    QColor accent;
    bool done;
    bool locked;
    QString detail;
    QString hintKey;
    QString buttonKey;
    bool buttonEnabled;
    bool buttonBusy;
};

}  // namespace

// Each port captures a QPointer to the host instead of the bare pointer, as the state may hold the
// ports longer than the host lives; masChoose() and masConfirm() test it when they are called.
MetaApiSetupSheetState::Ports metaApiSetupPorts(QWidget* host) {
    QPointer<QWidget> h(host);
    return {[h](QList<MetaFacebookOAuthPageOption> pages) { return masChoose(h, std::move(pages)); },
            [h] { return masConfirm(h); }};
}

// Makes the state as a child of the view and gives it this view as the host of its dialogs.
// Passing this among the initialisers works because the QWidget base is already constructed and
// the ports merely store the pointer.
MetaApiSetupView::MetaApiSetupView(MetaUiSources sources, Boutique shop, std::function<void()> onChanged, std::function<void()> onClose,
                                   QWidget* parent)
    : QWidget(parent),
      sources_(sources),
      state_(new MetaApiSetupSheetState({sources.meta.setup(), sources.meta.facebookOAuth(), sources.meta.instagram(),
                                         std::make_shared<MetaUiFeedback>(sources.toasts)},
                                        std::move(shop), std::move(onChanged), metaApiSetupPorts(this), this)),
      onClose_(std::move(onClose)) {
    init();
}

MetaApiSetupView::MetaApiSetupView(MetaUiSources sources, MetaApiSetupSheetState* state, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), sources_(sources), state_(state), onClose_(std::move(onClose)) {
    // Adopts a state without a parent, so that it is deleted with the view. One that has a parent
    // stays with its owner, and must then outlive the view, because the destructor still calls
    // close() on it.
    if (!state_->parent()) state_->setParent(this);
    init();
}

// Closes the state while it still exists: child objects are deleted later, by the QObject
// destructor, after this body has run.
MetaApiSetupView::~MetaApiSetupView() { state_->close(); }

void MetaApiSetupView::init() {
    setObjectName(QStringLiteral("metaApiSetupView"));
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    // Connected before the first build, so each later change redraws the view. The direct call
    // that follows is needed because no change has been signalled yet and the view would otherwise
    // stay empty.
    connect(state_, &MetaApiSetupSheetState::changed, this, &MetaApiSetupView::rebuild);
    rebuild();
}

// Used for the first load and again by the retry button. It does not wait: the outcome reaches the
// view through the state's changed signal, and a failure that escapes the coroutine goes to the
// log.
void MetaApiSetupView::start() { runInBackground(state_->loadStatus(), logBackgroundFailure(QStringLiteral("Meta set-up status"))); }

// Rebuilds the whole content from the state's present values. Nothing made here may be kept in a
// member, since the next change clears the layout; body_ alone stays. The early returns leave the
// header in place and decide how much follows it: the spinner, the error box, or the cards.
void MetaApiSetupView::rebuild() {
    clearLayout(body_);
    const Theme::Tokens& t = Theme::tokens();
    MetaApiSetupSheetState& s = *state_;
    QWidget* header = HeadingKit::sheetHeader(QStringLiteral("share"), T(s.ready() ? "meta_setup_card_ready" : "meta_setup_subtitle"),
                                              T("meta_setup_title"), onClose_, this);
    header->setObjectName(QStringLiteral("metaSetupHeader"));
    // The route's page goes back through its own app bar.
    if (!onClose_)
        for (QToolButton* close : header->findChildren<QToolButton*>()) close->hide();
    body_->addWidget(header);
    auto* content = new QWidget(this);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(t.spacing.x4, 0, t.spacing.x4, t.spacing.x6);
    col->setSpacing(t.spacing.l);
    body_->addWidget(content);
    // On the route's full page the room left goes below the cards, not into the header.
    body_->addStretch(1);
    // The first load, with no status to show yet, gives the spinner extra room above and below. A
    // reload over a known status takes the next branch and shows it without that room; in both
    // cases the cards are left out until loading ends.
    if (s.loading() && !s.status()) {
        auto* spinner = new Spinner(32, 3, t.colors.brand, content);
        spinner->setObjectName(QStringLiteral("metaSetupSpinner"));
        col->addSpacing(t.spacing.x6);
        col->addWidget(spinner, 0, Qt::AlignHCenter);
        col->addSpacing(t.spacing.x6);
        return;
    }
    if (s.loading()) {
        auto* spinner = new Spinner(32, 3, t.colors.brand, content);
        spinner->setObjectName(QStringLiteral("metaSetupSpinner"));
        col->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    if (s.loadError()) {
        auto* box = new QWidget(content);
        box->setObjectName(QStringLiteral("metaSetupError"));
        Theme::setLook(box, "dangerFramed");
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(t.spacing.l, t.spacing.l, t.spacing.l, t.spacing.l);
        bl->addWidget(masText(*s.loadError(), t.type.body, 500, Theme::Tone::error, box));
        auto* retry = new QPushButton(T("retry"), box);
        retry->setObjectName(QStringLiteral("metaSetupRetry"));
        Theme::setLook(retry, "outline");
        retry->setIcon(Icons::icon(QStringLiteral("refresh"), t.colors.brand, 18));
        connect(retry, &QPushButton::clicked, this, [this] { start(); });
        bl->addWidget(retry, 0, Qt::AlignLeft);
        col->addWidget(box);
        // An error does not by itself hide the cards: if the state still holds a status, they
        // follow below the box and show it. Without one there is nothing to draw them from.
        if (!s.status()) return;
    }
    col->addWidget(stepsRow());
    col->addWidget(facebookCard());
    col->addWidget(instagramCard());
    if (s.ready()) {
        auto* box = new QWidget(content);
        box->setObjectName(QStringLiteral("metaSetupAllOk"));
        Theme::setLook(box, "successFramed");
        auto* bl = new QHBoxLayout(box);
        bl->setContentsMargins(t.spacing.l, t.spacing.l, t.spacing.l, t.spacing.l);
        bl->setSpacing(t.spacing.m);
        bl->addWidget(Icons::label(QStringLiteral("check_circle"), t.colors.brand, 22, box), 0, Qt::AlignTop);
        bl->addWidget(masText(s.allOkText(), t.type.body, 600, Theme::Tone::brandDark, box), 1);
        col->addWidget(box);
    }
}

QWidget* MetaApiSetupView::stepsRow() {
    const Theme::Tokens& t = Theme::tokens();
    MetaApiSetupSheetState& s = *state_;
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("metaSetupSteps"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, t.spacing.xs, 0, t.spacing.xs);
    h->setSpacing(t.spacing.m);
    // Adds one mark with its caption. An idle step has a slate caption, while current and done
    // share the ink colour and differ by the mark alone.
    auto chip = [&](int n, MasChip c, const char* key, const char* name) {
        auto* mark = new MasMark(n, c, t.colors.brand, 28, row);
        mark->setObjectName(QString::fromLatin1(name));
        h->addWidget(mark);
        h->addWidget(masText(T(key), t.type.small, 700, c == MasChip::idle ? Theme::Tone::slate : Theme::Tone::ink, row));
    };
    chip(1, s.facebookChip(), "meta_setup_step1", "metaSetupChip1");
    // The line has a stretch of 1, as do the captions beside it, so the three share the spare
    // width while the marks keep their fixed size.
    h->addWidget(new MasLine(s.facebookConnected(), row), 1);
    chip(2, s.instagramChip(), "meta_setup_step2", "metaSetupChip2");
    return row;
}

namespace {

// Builds the card shared by both steps and returns it without adding it to a layout. The main
// button comes back through mainOut, which must not be null, so that the caller can name it. The
// caller may also append widgets to the card's column, as the Facebook card does.
QWidget* masStepCard(const MasStep& step, QWidget* parent, std::function<void()> onMain, QPushButton** mainOut) {
    const Theme::Tokens& t = Theme::tokens();
    auto* card = new MasCard(step.done, step.locked, parent);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(t.spacing.xxl, t.spacing.xxl, t.spacing.xxl, t.spacing.xxl);
    col->setSpacing(t.spacing.m);
    auto* head = new QHBoxLayout;
    head->setSpacing(t.spacing.m);
    // Done outranks locked, so a finished step keeps its check even if it is locked; a step that
    // is neither is the current one.
    head->addWidget(new MasMark(step.number, step.done ? MasChip::done : step.locked ? MasChip::idle : MasChip::current, step.accent, 26, card));
    head->addWidget(Icons::label(step.icon, step.locked ? t.colors.grey : step.accent, 22, card));
    head->addWidget(masText(T(step.titleKey), t.type.large, 800, step.locked ? Theme::Tone::slate : Theme::Tone::ink, card), 1);
    col->addLayout(head);
    col->addWidget(masText(T(step.hintKey), t.type.small, 500, Theme::Tone::slate, card));
    // An empty detail leaves the whole line out, so that no lone check icon stands where a page or
    // account name would be.
    if (!step.detail.isEmpty()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(t.spacing.s);
        line->addWidget(Icons::label(QStringLiteral("check_circle"), t.colors.brand, 18, card));
        auto* detail = masText(step.detail, t.type.body, 700, Theme::Tone::ink, card);
        detail->setObjectName(QStringLiteral("metaSetupDetail"));
        line->addWidget(detail, 1);
        col->addLayout(line);
    }
    auto* main = new PrimaryButton(T(step.buttonKey), card);
    main->setIcon(Icons::icon(step.icon, t.colors.onBrand, 20));
    // Three cases: a locked step is grey, an enabled or busy one has the full accent, and the rest
    // has the accent at half strength. Busy is tested along with enabled so that a button disabled
    // during its own work does not fade behind its loading mark.
    const QColor fill = step.locked ? t.colors.greyLight : step.buttonEnabled || step.buttonBusy ? step.accent : Theme::alpha(step.accent, 0.5);
    main->setExtraStyle(QStringLiteral("QPushButton { background: %1; }").arg(Theme::css(fill)));
    main->setEnabled(step.buttonEnabled);
    main->setLoading(step.buttonBusy);
    // The card is the context object, so the connection goes away with it; the callback is copied
    // into the connection because the parameter ends with this call.
    QObject::connect(main, &QPushButton::clicked, card, [onMain] {
        if (onMain) onMain();
    });
    col->addWidget(main);
    *mainOut = main;
    return card;
}

}  // namespace

// Builds the first step, which depends on nothing before it and so passes false for locked. Once
// connected, the card's main button offers to reconnect, and two further buttons open the page
// information and disconnect.
QWidget* MetaApiSetupView::facebookCard() {
    const Theme::Tokens& t = Theme::tokens();
    MetaApiSetupSheetState& s = *state_;
    const bool on = s.facebookConnected();
    // The values follow the field order of MasStep: number, icon, title, accent, done, locked,
    // detail, hint, button text, enabled, busy. Neighbouring fields share types, so two swapped
    // values would still compile.
    const MasStep step{1, QStringLiteral("facebook"), QStringLiteral("meta_setup_section_facebook"), t.colors.facebook, on, false,
                       s.status() ? s.status()->pageName.value_or(QString()) : QString(), QStringLiteral("meta_setup_facebook_oauth_hint"),
                       on ? QStringLiteral("meta_facebook_oauth_reconnect") : QStringLiteral("meta_facebook_oauth_connect"),
                       s.canConnectFacebook(), s.connectingFacebook()};
    QPushButton* main = nullptr;
    QWidget* card = masStepCard(step, this, [this] {
        runInBackground(state_->connectFacebook(), logBackgroundFailure(QStringLiteral("Meta connection")));
    }, &main);
    card->setObjectName(QStringLiteral("metaSetupFacebookCard"));
    main->setObjectName(QStringLiteral("metaSetupFacebookButton"));
    if (!on) return card;
    // The cast relies on masStepCard() giving its card a QVBoxLayout. If that layout changes type,
    // this line must change with it, because static_cast checks nothing at run time.
    auto* col = static_cast<QVBoxLayout*>(card->layout());
    auto* info = new QPushButton(T("meta_facebook_page_info_view"), card);
    info->setObjectName(QStringLiteral("metaSetupPageInfo"));
    Theme::setLook(info, "outline");
    info->setIcon(Icons::icon(QStringLiteral("info_outline"), t.colors.facebook, 18));
    info->setEnabled(s.canUsePageActions());
    // The shop is read from the state at the click, not when the card is built.
    connect(info, &QPushButton::clicked, this, [this] { showMetaFacebookPageInfoSheet(this, sources_, state_->activeBoutique()); });
    col->addWidget(info);
    auto* off = new QPushButton(T("meta_facebook_disconnect"), card);
    off->setObjectName(QStringLiteral("metaSetupDisconnect"));
    Theme::setLook(off, "outline");
    Theme::setTone(off, Theme::Tone::error);
    // While disconnecting, the hourglass replaces the broken link; the button itself follows
    // canUsePageActions(), like the one above it.
    off->setIcon(Icons::icon(s.disconnecting() ? QStringLiteral("hourglass_empty") : QStringLiteral("link_off"), t.colors.errorRed, 18));
    off->setEnabled(s.canUsePageActions());
    connect(off, &QPushButton::clicked, this, [this] {
        runInBackground(state_->disconnectFacebook(), logBackgroundFailure(QStringLiteral("Meta disconnection")));
    });
    col->addWidget(off);
    return card;
}

// Builds the second step. Its lock comes from the state, and its hint asks for Facebook first
// while no page is connected.
QWidget* MetaApiSetupView::instagramCard() {
    const Theme::Tokens& t = Theme::tokens();
    MetaApiSetupSheetState& s = *state_;
    const bool on = s.instagramConnected();
    const QString user = s.status() ? s.status()->instagramUser.value_or(QString()) : QString();
    // The at sign is added only to a real name: "boutique" is shown as "@boutique", while a
    // missing name stays empty and so draws no detail line instead of a bare "@".
    const MasStep step{2, QStringLiteral("camera_alt"), QStringLiteral("meta_setup_section_instagram"), t.colors.instagram, on,
                       s.instagramLocked(), user.isEmpty() ? QString() : QLatin1Char('@') + user,
                       s.facebookConnected() ? QStringLiteral("meta_setup_instagram_hint") : QStringLiteral("meta_instagram_facebook_required"),
                       on ? QStringLiteral("meta_instagram_reconnect") : QStringLiteral("meta_instagram_connect"), s.canConnectInstagram(),
                       s.connectingInstagram()};
    QPushButton* main = nullptr;
    QWidget* card = masStepCard(step, this, [this] {
        runInBackground(state_->connectInstagram(false), logBackgroundFailure(QStringLiteral("Instagram link")));
    }, &main);
    card->setObjectName(QStringLiteral("metaSetupInstagramCard"));
    main->setObjectName(QStringLiteral("metaSetupInstagramButton"));
    return card;
}
