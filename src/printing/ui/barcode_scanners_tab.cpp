/*
 * Builds the tab where barcode scanners are switched on, set up and tried out.
 * BarcodeScannersTabState holds the settings and the last code; the widgets only show them, and a
 * switch calls a setter on the state. When the state emits changed, the tab first matches its
 * keyboard-scanner subscription to the settings, then clears its layout and builds the cards
 * again. Codes arrive by two paths, the wedge filter's callback and the awaited camera sheet, and
 * both are handed to the state. Widget pointers taken from the tab therefore hold only until the
 * next rebuild.
 */
#include "printing/ui/barcode_scanners_tab.h"

#include "catalogue/editor/ui/camera_still.h"
#include "catalogue/ui/barcode_wedge_filter.h"
#include "catalogue/ui/camera_scan_sheet.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSoundEffect>
#include <QToolButton>
#include <QVBoxLayout>

// Stays outside the unnamed namespace: Q_INIT_RESOURCE declares an external function, and inside a
// namespace that name would not resolve to the generated one. The explicit call matters when the
// resources sit in a static library, where the linker may drop their self-registration.
static void initPrintingUiAssets() { Q_INIT_RESOURCE(printing_ui_assets); }

namespace {

// Takes a translation key, not finished text. Plain format keeps any markup characters in a
// translation visible as typed.
QLabel* scannerText(const QString& key, int size, int weight, Theme::Tone tone, QWidget* parent) {
    auto* l = new QLabel(T(key), parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    return l;
}

QWidget* card(const QString& name, QWidget* parent) {
    auto* c = new QWidget(parent);
    c->setObjectName(name);
    c->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(c, "card");
    return c;
}

}  // namespace

BarcodeScannersTab::BarcodeScannersTab(platform::KeyValueStore& store, platform::Clock& clock, ToastCenter& toasts,
                                       BarcodeWedgeFilter* scanner, QWidget* parent)
    : QWidget(parent), clock_(clock), toasts_(toasts), scanner_(scanner) {
    setObjectName(QStringLiteral("barcodeScannersTab"));
    // Has to run before the sound below is given its qrc path, which is looked up among the
    // registered resources.
    initPrintingUiAssets();
    sound_ = new QSoundEffect(this);
    sound_->setSource(QUrl(QStringLiteral("qrc:/printing/assets/scan_click.wav")));
    sound_->setVolume(0.6f);
    // The state gets click() as a callback and so decides when a scan is heard; the tab itself
    // never calls it. Being a child of the tab, the state is deleted with it.
    state_ = new BarcodeScannersTabState(store, [this] { click(); }, CameraStill::available(), this);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("scannersBody"));
    Theme::setLook(body, "page");
    // The layout around this widget has no alignment or other item, so once the width limit is
    // reached Qt centres it in the room left. In a 1200 pixel viewport the body takes 860 and
    // leaves 170 on either side; below 860 it fills the width.
    body->setMaximumWidth(860);
    content_ = new QVBoxLayout(body);
    const auto& tk = Theme::tokens();
    content_->setContentsMargins(tk.spacing.xxl, tk.spacing.xxl, tk.spacing.xxl, tk.spacing.x6);
    content_->setSpacing(tk.spacing.l);
    auto* centred = new QWidget;
    Theme::setLook(centred, "page");
    auto* cl = new QHBoxLayout(centred);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(body);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(centred);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll);

    // Subscription first, then widgets, so the tab is already listening, or has stopped, when the
    // new switches appear. Each change redraws all the cards; no widget is updated in place.
    connect(state_, &BarcodeScannersTabState::changed, this, [this] {
        listen();
        rebuild();
    });
    // The first pass is made by hand, as the settings already loaded are not announced through the
    // connection above.
    listen();
    rebuild();
}

BarcodeScannersTab::~BarcodeScannersTab() {
    // The filter belongs to the application and may be gone first; scanner_ is a QPointer and then
    // reads null. Unsubscribing here keeps the filter from holding a callback for a deleted tab.
    if (scanner_ && subscription_) scanner_->unsubscribe(subscription_);
}

void BarcodeScannersTab::click() {
    // Counted before playing, so the number rises even where the device has no sound output.
    ++clicks_;
    if (sound_) sound_->play();
}

// The listener wraps the tab only while the keyboard scanner is on.
void BarcodeScannersTab::listen() {
    // Compares what is wanted with what is held, so calling it again without a change does
    // nothing. With the switch on and subscription_ 0 it subscribes; with the switch on and a
    // subscription held, neither branch runs; with the switch off it unsubscribes. Zero stands for
    // no subscription, which listening() relies on too.
    const bool want = state_->settings().hidEnabled && scanner_;
    if (want && !subscription_) {
        // The callback is kept by the filter, outside the tab's control, so it holds a guarded
        // pointer and ignores a code once the tab is gone.
        QPointer<BarcodeScannersTab> self(this);
        subscription_ = scanner_->subscribe(this, [self](const QString& code) {
            if (self) self->state_->onHidScan(code);
        });
    } else if (!want && subscription_) {
        // A filter already destroyed makes want false as well; there is then nothing to call, but
        // the number is still reset.
        if (scanner_) scanner_->unsubscribe(subscription_);
        subscription_ = 0;
    }
}

// Finds a switch by the object name given to tile(), such as "hidSwitch", at any depth; an unknown
// name gives null.
QCheckBox* BarcodeScannersTab::switchNamed(const QString& name) const { return findChild<QCheckBox*>(name); }

void BarcodeScannersTab::rebuild() {
    clearLayout(content_);
    // testCard() sets these again, but clear_ only when there is a code. Without the reset,
    // clearButton() would go on returning the button of the cleared layout after the last code is
    // removed.
    code_ = nullptr;
    clear_ = nullptr;
    camera_ = nullptr;
    const auto& tk = Theme::tokens();
    QWidget* parent = content_->parentWidget();
    content_->addWidget(hero());
    content_->addWidget(testCard());
    const BarcodeScannerSettings& s = state_->settings();
    content_->addWidget(scannerText(QStringLiteral("barcode_scanner_intro_title"), tk.type.large, 800, Theme::Tone::ink, parent));
    // The keyboard switch shows the stored setting, while the camera switch shows cameraShown()
    // and can move only if a camera is available.
    content_->addWidget(group({
        tile(QStringLiteral("hidSwitch"), QStringLiteral("keyboard"), QStringLiteral("hid_scanner_title"),
             QStringLiteral("hid_scanner_description"), s.hidEnabled, true, [this](bool on) { state_->setHidEnabled(on); }),
        tile(QStringLiteral("cameraSwitch"), QStringLiteral("photo_camera"), QStringLiteral("camera_scanner_title"),
             QStringLiteral("camera_scanner_description"), state_->cameraShown(), state_->cameraAvailable(),
             [this](bool on) { state_->setCameraEnabled(on); }),
    }));
    content_->addWidget(scannerText(QStringLiteral("scanner_general_settings"), tk.type.large, 800, Theme::Tone::ink, parent));
    // The empty function passed for vibration leaves its switch without a handler, and the false
    // greys its tile.
    content_->addWidget(group({
        tile(QStringLiteral("soundSwitch"), QStringLiteral("volume_up"), QStringLiteral("sound_on_scan"),
             QStringLiteral("sound_on_scan_description"), s.soundEnabled, true, [this](bool on) { state_->setSoundEnabled(on); }),
        tile(QStringLiteral("vibrationSwitch"), QStringLiteral("vibration"), QStringLiteral("vibration_on_scan"),
             QStringLiteral("vibration_on_scan_description"), s.vibrationEnabled, false, {}),
        tile(QStringLiteral("autoFocusSwitch"), QStringLiteral("search"), QStringLiteral("auto_focus_search"),
             QStringLiteral("auto_focus_search_description"), s.autoFocusSearch, true,
             [this](bool on) { state_->setAutoFocusSearch(on); }),
    }));
    auto* hint = new QWidget(parent);
    auto* hl = new QHBoxLayout(hint);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(tk.spacing.m);
    hl->addWidget(Icons::label(QStringLiteral("info"), Theme::slate, 18, hint), 0, Qt::AlignTop);
    hl->addWidget(scannerText(QStringLiteral("scanner_pair_hint"), tk.type.small, 500, Theme::Tone::slate, hint), 1);
    content_->addWidget(hint);
    // Takes up spare height at the bottom; otherwise a tall window would spread it among the
    // cards.
    content_->addStretch(1);
}

QWidget* BarcodeScannersTab::hero() {
    const auto& tk = Theme::tokens();
    const bool active = state_->active();
    auto* c = new QWidget(content_->parentWidget());
    c->setObjectName(QStringLiteral("scannerHero"));
    c->setAttribute(Qt::WA_StyledBackground);
    // The card's colour says it: green when a scanner is on, grey when none is.
    Theme::setLook(c, active ? "brandBanner" : "paleFramed");
    const Theme::Tone ink = active ? Theme::Tone::onBrand : Theme::Tone::ink;
    const Theme::Tone soft = active ? Theme::Tone::onBrand : Theme::Tone::slate;
    auto* l = new QHBoxLayout(c);
    l->setContentsMargins(tk.spacing.x4, tk.spacing.x4, tk.spacing.x4, tk.spacing.x4);
    l->setSpacing(tk.spacing.l);
    l->addWidget(Icons::label(QStringLiteral("qr_code_scanner"), active ? Theme::onBrand : Theme::slate, 40, c), 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(tk.spacing.xs);
    col->addWidget(scannerText(active ? QStringLiteral("scanner_active") : QStringLiteral("scanner_inactive"), tk.type.title, 800, ink, c));
    col->addWidget(scannerText(QStringLiteral("barcode_scanner_intro_title"), tk.type.small, 700, soft, c));
    col->addWidget(scannerText(QStringLiteral("barcode_scanner_intro_description"), tk.type.small, 500, soft, c));
    l->addLayout(col, 1);
    return c;
}

QWidget* BarcodeScannersTab::testCard() {
    const auto& tk = Theme::tokens();
    QWidget* c = card(QStringLiteral("scannerTest"), content_->parentWidget());
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(tk.spacing.xxl, tk.spacing.xl, tk.spacing.xxl, tk.spacing.xl);
    l->setSpacing(tk.spacing.m);
    l->addWidget(scannerText(QStringLiteral("test_scanner_section"), tk.type.large, 800, Theme::Tone::ink, c));
    // The state chooses the help key, so the wording can follow the settings without a condition
    // here.
    QLabel* help = scannerText(state_->helpKey(), tk.type.small, 500, Theme::Tone::slate, c);
    help->setObjectName(QStringLiteral("scannerHelp"));
    l->addWidget(help);

    const std::optional<QString>& last = state_->lastCode();
    auto* box = new QWidget(c);
    box->setObjectName(QStringLiteral("lastCodeBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // Outlined in green while a code is shown.
    Theme::setLook(box, last ? "brandFramed" : "paleFramed");
    auto* bl = new QHBoxLayout(box);
    bl->setContentsMargins(tk.spacing.l, tk.spacing.m, tk.spacing.m, tk.spacing.m);
    bl->setSpacing(tk.spacing.l);
    bl->addWidget(Icons::label(last ? QStringLiteral("check_circle") : QStringLiteral("qr_code_scanner"),
                               last ? Theme::brand : Theme::slate, 26, box));
    auto* col = new QVBoxLayout;
    col->setSpacing(tk.spacing.xxs);
    col->addWidget(scannerText(QStringLiteral("last_scanned_code"), tk.type.caption, 600, Theme::Tone::slate, box));
    code_ = new QLabel(box);
    code_->setObjectName(QStringLiteral("lastCode"));
    // A scanned code is outside input and may look like HTML; plain format shows its characters
    // exactly instead of rendering them.
    code_->setTextFormat(Qt::PlainText);
    if (last) {
        code_->setText(*last);
        QFont mono(QStringLiteral("monospace"));
        // Lets Qt pick another fixed-width font where no family called "monospace" exists.
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(tk.type.title);
        mono.setBold(true);
        code_->setFont(mono);
        Theme::setTone(code_, Theme::Tone::ink);
    } else {
        code_->setText(T(QStringLiteral("no_code_scanned_yet")));
        Theme::setText(code_, tk.type.body, 500, Theme::Tone::grey);
    }
    col->addWidget(code_);
    bl->addLayout(col, 1);
    if (last) {
        clear_ = new QToolButton(box);
        clear_->setObjectName(QStringLiteral("clearLastScan"));
        clear_->setIcon(Icons::icon(QStringLiteral("close"), Theme::slate, 20));
        clear_->setToolTip(T(QStringLiteral("clear_last_scan")));
        clear_->setCursor(Qt::PointingHandCursor);
        Theme::setLook(clear_, "icon");
        connect(clear_, &QToolButton::clicked, this, [this] { state_->clear(); });
        bl->addWidget(clear_);
    }
    l->addWidget(box);

    camera_ = new QPushButton(Icons::icon(QStringLiteral("photo_camera"), Theme::brand, 20), T(QStringLiteral("open_camera_test")), c);
    camera_->setObjectName(QStringLiteral("openCameraTest"));
    camera_->setMinimumHeight(tk.controls.button);
    // Set once per build; a later change of the camera setting reaches the button through the next
    // rebuild.
    camera_->setEnabled(state_->cameraShown());
    Theme::setLook(camera_, "outlined");
    // A slot cannot await the coroutine, so it runs detached, and the handler given beside it
    // receives a failure that would otherwise have no caller to go to.
    connect(camera_, &QPushButton::clicked, this, [this] {
        runInBackground(openCameraTest(), logBackgroundFailure(QStringLiteral("scanners.camera")));
    });
    l->addWidget(camera_);
    return c;
}

// Stacks the tiles in one card with a line before each but the first: three tiles get two lines, a
// single tile none. The tiles come without a parent, and the card takes ownership of them.
QWidget* BarcodeScannersTab::group(const QList<QWidget*>& tiles) {
    QWidget* c = card(QStringLiteral("scannerGroup"), content_->parentWidget());
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (int i = 0; i < tiles.size(); ++i) {
        if (i > 0) {
            auto* rule = new QFrame(c);
            rule->setFrameShape(QFrame::HLine);
            Theme::setLook(rule, "rule");
            l->addWidget(rule);
        }
        tiles[i]->setParent(c);
        l->addWidget(tiles[i]);
    }
    return c;
}

// Builds one settings row and returns it without a parent, so the caller has to place it; group()
// does so.
QWidget* BarcodeScannersTab::tile(const QString& name, const QString& icon, const QString& titleKey, const QString& helpKey,
                                  bool value, bool changeable, std::function<void(bool)> onChange) {
    const auto& tk = Theme::tokens();
    auto* t = new QWidget;
    auto* l = new QHBoxLayout(t);
    l->setContentsMargins(tk.spacing.xxl, tk.spacing.l, tk.spacing.xxl, tk.spacing.l);
    l->setSpacing(tk.spacing.l);
    // Without a change the switch cannot move, and the tile says so in grey.
    l->addWidget(Icons::label(icon, changeable ? Theme::brand : Theme::grey, 24, t), 0, Qt::AlignVCenter);
    auto* col = new QVBoxLayout;
    col->setSpacing(tk.spacing.xxs);
    col->addWidget(scannerText(titleKey, tk.type.body, 700, changeable ? Theme::Tone::ink : Theme::Tone::grey, t));
    col->addWidget(scannerText(helpKey, tk.type.caption, 500, Theme::Tone::slate, t));
    l->addLayout(col, 1);
    auto* box = new QCheckBox(t);
    box->setObjectName(name);
    box->setChecked(value);
    // Both are needed: a changeable tile without a handler would let the box flip while nothing
    // was stored.
    box->setEnabled(changeable && onChange);
    box->setCursor(Qt::PointingHandCursor);
    // Connected to clicked, which only a user's action raises, so setting the box from code never
    // writes back to the state.
    if (onChange)
        connect(box, &QCheckBox::clicked, this, [onChange](bool on) {
            // The state's change rebuilds the tab: let the click end first.
            QMetaObject::invokeMethod(qApp, [onChange, on] { onChange(on); }, Qt::QueuedConnection);
        });
    l->addWidget(box, 0, Qt::AlignVCenter);
    return t;
}

QCoro::Task<void> BarcodeScannersTab::openCameraTest() {
    // Taken before the first suspension, since the tab can be closed while the camera sheet is
    // open and this would then dangle.
    QPointer<BarcodeScannersTab> self(this);
    // Checked again here because the button's enabled state dates from the last rebuild.
    if (!state_->cameraShown()) {
        MakeForm::errorMessage(toasts_, T(QStringLiteral("feature_unavailable_on_platform")), T(QStringLiteral("error")));
        co_return;
    }
    auto scanning = scanBarcodeCode(clock_, std::nullopt, window());
    const std::optional<QString> code = co_await scanning;
    // No code, as when the scan ends without one, leaves the last code as it was. Members are
    // reached through self from here on, after the wait.
    if (self && code) self->state_->onScan(*code);
}
