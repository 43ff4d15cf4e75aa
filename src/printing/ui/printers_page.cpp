/*
 * Lays out the printers page and leads the user from a found or typed printer to its role and
 * paper size. The constructor builds the fixed frame once, with the auto-print card and any extra
 * cards, and leaves two layouts open: sectionHost_ for the stations section and listsHost_ for the
 * connected printer, the mode selector and the available printers. PrintersPageState holds the
 * data, and its signals refill one or the other, so the rest of the page is left alone. User
 * actions run as background coroutines on the state, and both ways of picking a printer end in
 * selectPrinter().
 */
#include "printing/ui/printers_page.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "printing/ui/connection_mode_selector.h"
#include "printing/ui/printer_auto_print_section.h"
#include "printing/ui/printer_sheets.h"
#include "printing/ui/printer_stations_section.h"
#include "shell/ui/module_page_frame.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/pull_to_refresh.h"
#include "ui/theme.h"
#include "printing/ui/printer_ui_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using PrinterUi::text;

// WA_StyledBackground is what has a plain QWidget paint the background its style sheet gives it;
// without it the look's fill may not show.
QWidget* cardFrame(const QString& name, const char* look, QWidget* parent) {
    auto* c = new QWidget(parent);
    c->setObjectName(name);
    c->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(c, look);
    return c;
}

QString kindIcon(ConnectionType t) {
    switch (t) {
    case ConnectionType::USB: return QStringLiteral("usb");
    case ConnectionType::NET: return QStringLiteral("lan");
    case ConnectionType::SERIAL: return QStringLiteral("cable");
    case ConnectionType::BLE: return QStringLiteral("bluetooth");
    }
    return QStringLiteral("bluetooth");
}

QString kindLabel(ConnectionType t) { return ConnectionModeSelector::label(t); }

// A found printer's row: as tall as its name and address need, never less than a touch target.
// A push button sizes itself from its own text, which these rows leave empty.
class DeviceRow : public QPushButton {
public:
    using QPushButton::QPushButton;
    // The preferred size is the minimum size, since QPushButton's own hint would be worked out
    // from a text that is empty here.
    QSize sizeHint() const override { return minimumSizeHint(); }
    // Takes the larger of the set minimum and what the layout needs: with a minimum of 56,
    // contents 44 high give 56 and contents 70 high give 70. Without a layout the width is -1,
    // which leaves just the minimum height.
    QSize minimumSizeHint() const override {
        const QSize laid = layout() ? layout()->totalMinimumSize() : QSize();
        return QSize(laid.width(), qMax(minimumHeight(), laid.height()));
    }
    // The name and address labels wrap, so a narrower row may need more height. heightForWidth()
    // uses the layout without testing it and counts on this returning false when there is none.
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return qMax(minimumHeight(), layout()->totalHeightForWidth(w)); }
};

QLabel* chip(const QString& icon, const QString& t, QWidget* parent) {
    auto* l = new QLabel(parent);
    // A QLabel guesses by default whether its text is rich text; plain text shows it exactly as
    // given.
    l->setTextFormat(Qt::PlainText);
    l->setText(t);
    Theme::setLook(l, "lightPill");
    l->setToolTip(icon);
    return l;
}

}  // namespace

PrintersPage::PrintersPage(Navigator& nav, PrintersPageSources sources, ToastCenter& toasts, const std::vector<PrintersPageCard>& cards,
                           bool framed, QWidget* parent)
    : QWidget(parent), state_(new PrintersPageState(sources, this)), toasts_(toasts) {
    setObjectName(QStringLiteral("printersPage"));
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("printersBody"));
    Theme::setLook(body, "page");
    content_ = new QVBoxLayout(body);
    content_->setContentsMargins(16, 16, 16, 24);
    content_->setSpacing(16);
    content_->addWidget(new PrinterAutoPrintSection(sources.store, toasts_, body));
    // The stations section gets a layout of its own, so rebuildSection() can replace it without
    // losing its place between the auto-print card and the extra cards.
    sectionHost_ = new QVBoxLayout();
    content_->addLayout(sectionHost_);
    // Each entry is a factory that may be empty or return null; both cases are skipped without
    // leaving a gap.
    for (const PrintersPageCard& make : cards)
        if (QWidget* card = make ? make() : nullptr) content_->addWidget(card);
    listsHost_ = new QVBoxLayout();
    listsHost_->setSpacing(16);
    content_->addLayout(listsHost_);
    content_->addStretch(1);
    // On a wide window the body stops growing at 860 and sits in the middle of the backdrop: a
    // viewport 1200 wide leaves 170 on either side.
    body->setMaximumWidth(860);
    auto* centred = new QWidget();
    centred->setObjectName(QStringLiteral("printersBackdrop"));
    Theme::setLook(centred, "page");
    auto* cl = new QHBoxLayout(centred);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(body);
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("printersScroll"));
    scroll->setWidget(centred);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll_ = scroll;
    connect(PullToRefresh::attach(scroll), &PullToRefresh::pulled, this, &PrintersPage::scan);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // With a frame the scroll area is handed to ModulePageFrame, which brings the title; otherwise
    // it fills the page directly, for use inside another page.
    if (framed) {
        ModulePageSetup setup;
        setup.title = AppTranslations::tr(QStringLiteral("devices_settings_title"));
        setup.bottomBar = false;
        frame_ = new ModulePageFrame(nav, setup, scroll, this);
        l->addWidget(frame_);
    } else {
        l->addWidget(scroll);
    }

    // The signals are connected before the first rebuilds and before open() runs, so nothing the
    // state reports while opening is missed.
    connect(state_, &PrintersPageState::changed, this, &PrintersPage::rebuildLists);
    connect(state_, &PrintersPageState::stationsRebuildRequested, this, &PrintersPage::rebuildSection);
    connect(state_, &PrintersPageState::toast, this, [this](bool success, const QString& key, const QString& title) {
        if (success) MakeForm::successMessage(toasts_, AppTranslations::tr(key), AppTranslations::tr(title));
        else MakeForm::errorMessage(toasts_, AppTranslations::tr(key), AppTranslations::tr(title));
    });
    connect(state_, &PrintersPageState::waitRequested, this, [](bool on) { MakeForm::waitWidget(on); });
    rebuildSection();
    rebuildLists();
    // The migration and the first scan wait for the page's first frame.
    QTimer::singleShot(0, this, [this] { runInBackground(state_->open(), logBackgroundFailure(QStringLiteral("printers.open"))); });
}

PrintersPage::~PrintersPage() = default;

// Replaces the stations section with a new one. The old one is hidden and deleted later because
// the cancel and assign callbacks below are called from inside it; deleting it at once would
// destroy the object whose handler is still running.
void PrintersPage::rebuildSection() {
    if (section_) {
        section_->hide();
        section_->deleteLater();
    }
    PrinterStationsSection::Host host;
    // The section gets the pending role as a copy made now, so a later change shows only after
    // another rebuild.
    host.pendingRole = state_->pendingRole();
    host.onStationsChanged = [this] { state_->stationsChanged(); };
    // The role must be cleared before the rebuild, which reads it again; the other way round the
    // new section would still show the banner.
    host.onCancelAssign = [this] {
        state_->clearPending();
        rebuildSection();
    };
    host.onAssignRequested = [this](PrinterRole role, std::optional<QString> label) {
        state_->setPending(role, std::move(label));
        rebuildSection();
    };
    // Made without a parent; adding it to sectionHost_, which sits in the body's layout, gives it
    // one.
    section_ = new PrinterStationsSection(state_->sources(), toasts_, std::move(host));
    sectionHost_->addWidget(section_);
}

// Refills the lower part of the page from the state on each changed signal. The cards are thrown
// away, so what the user has typed must be carried over by hand.
void PrintersPage::rebuildLists() {
    // The text is saved before clearLayout() removes the field, and the pointer is reset so that
    // it can't dangle. In the other modes there is no field, so the last typed address is kept and
    // comes back when the user returns to network mode.
    if (networkField_) typedAddress_ = networkField_->text();
    networkField_ = nullptr;
    clearLayout(listsHost_);
    listsHost_->addWidget(connectedCard());
    modes_ = new ConnectionModeSelector(PrintersPageState::modes(), state_->mode());
    connect(modes_, &ConnectionModeSelector::picked, this, [this](ConnectionType kind) {
        runInBackground(state_->selectMode(kind), logBackgroundFailure(QStringLiteral("printers.mode")));
    });
    listsHost_->addWidget(modes_);
    listsHost_->addWidget(availableCard());
}

// Shared by the pull gesture, the refresh button and the rescan button.
void PrintersPage::scan() { runInBackground(state_->startScan(), logBackgroundFailure(QStringLiteral("printers.scan"))); }

// Shows the connected printer with its connection type and paper size, or a pale card saying there
// is none. The card has no parent until rebuildLists() adds it to the layout.
QWidget* PrintersPage::connectedCard() {
    const std::optional<PrinterDevice> printer = state_->connectedPrinter();
    QWidget* c = printer ? cardFrame(QStringLiteral("connectedCard"), "brandFramed", nullptr)
                         : cardFrame(QStringLiteral("connectedCard"), "paleFramed", nullptr);
    auto* l = new QHBoxLayout(c);
    l->setContentsMargins(16, 14, 10, 14);
    auto* icon = new QLabel(c);
    icon->setPixmap(Icons::icon(QStringLiteral("print"), printer ? Theme::brand : Theme::grey, 34).pixmap(34, 34));
    l->addWidget(icon, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout();
    col->setSpacing(4);
    if (printer) {
        col->addWidget(text(AppTranslations::tr(QStringLiteral("connected_printer")), 13, 600, Theme::slate, c));
        QLabel* name = text(printer->name.isEmpty() ? AppTranslations::tr(QStringLiteral("unknown_device")) : printer->name, 16, 800,
                            Theme::darkText, c);
        // Caps the wrapped name at 48 pixels, so a very long one can't stretch the card.
        name->setMaximumHeight(48);
        col->addWidget(name);
        auto* chips = new QHBoxLayout();
        chips->addWidget(chip(kindIcon(printer->type), kindLabel(printer->type), c));
        chips->addWidget(chip(QStringLiteral("receipt"), state_->readPaperSize(), c));
        chips->addStretch(1);
        col->addLayout(chips);
    } else {
        col->addWidget(text(AppTranslations::tr(QStringLiteral("no_printer_connected")), 16, 800, Theme::darkText, c));
        col->addWidget(text(AppTranslations::tr(QStringLiteral("no_printer_connected_description")), 13, 500, Theme::slate, c));
    }
    l->addLayout(col, 1);
    // The disconnect button exists only while a printer is connected.
    if (printer) {
        auto* off = new QToolButton(c);
        off->setObjectName(QStringLiteral("disconnectPrinter"));
        off->setToolTip(AppTranslations::tr(QStringLiteral("disconnect")));
        off->setIcon(Icons::icon(QStringLiteral("link_off"), Theme::errorRed, 24));
        off->setAutoRaise(true);
        connect(off, &QToolButton::clicked, this, [this] {
            runInBackground(state_->disconnectCurrent(), logBackgroundFailure(QStringLiteral("printers.disconnect")));
        });
        l->addWidget(off, 0, Qt::AlignTop);
    }
    return c;
}

QWidget* PrintersPage::availableCard() {
    QWidget* c = cardFrame(QStringLiteral("availableCard"), "card", nullptr);
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(16, 12, 10, 12);
    l->setSpacing(8);
    // Network mode offers a field to type in, and the other modes list what a scan has found;
    // networkField_ is therefore set only in network mode.
    if (state_->mode() == ConnectionType::NET) addNetworkField(c, l);
    else addDevices(c, l);
    return c;
}

void PrintersPage::addNetworkField(QWidget* c, QVBoxLayout* l) {
    // A network printer is typed, never found.
    l->addWidget(text(AppTranslations::tr(QStringLiteral("printer_network_title")), 16, 800, Theme::darkText, c));
    auto* net = new QHBoxLayout();
    networkField_ = new QLineEdit(c);
    networkField_->setObjectName(QStringLiteral("networkAddress"));
    // Puts back the text that rebuildLists() saved, so a refresh in the middle of typing doesn't
    // empty the field.
    networkField_->setText(typedAddress_);
    networkField_->setPlaceholderText(AppTranslations::tr(QStringLiteral("printer_network_address")));
    networkField_->setMinimumHeight(40);
    MakeForm::formDecoration(networkField_, AppTranslations::tr(QStringLiteral("printer_network_address")), 10, false,
                             QStringLiteral("lan"));
    net->addWidget(networkField_, 1);
    auto* use = new QPushButton(AppTranslations::tr(QStringLiteral("printer_network_add")), c);
    use->setObjectName(QStringLiteral("useNetworkAddress"));
    Theme::setLook(use, "text");
    Theme::setTone(use, Theme::Tone::brand);
    connect(use, &QPushButton::clicked, this, &PrintersPage::useNetworkAddress);
    // Enter does the same as the button, so both go through one check of the address.
    connect(networkField_, &QLineEdit::returnPressed, this, &PrintersPage::useNetworkAddress);
    net->addWidget(use);
    l->addLayout(net);
}

// Fills the card with a header and then either an empty notice or a row for each discovered
// printer. While a scan runs, the header shows "…" and the refresh button is greyed out and
// disabled, so it can't start a second one.
void PrintersPage::addDevices(QWidget* c, QVBoxLayout* l) {
    auto* head = new QHBoxLayout();
    head->addWidget(text(AppTranslations::tr(QStringLiteral("available_printers")), 16, 800, Theme::darkText, c), 1);
    if (state_->scanning()) {
        QLabel* busy = text(QStringLiteral("…"), 16, 800, Theme::brand, c);
        busy->setObjectName(QStringLiteral("scanningIndicator"));
        head->addWidget(busy);
    }
    auto* refresh = new QToolButton(c);
    refresh->setObjectName(QStringLiteral("refreshPrinters"));
    refresh->setToolTip(AppTranslations::tr(QStringLiteral("refresh")));
    refresh->setIcon(Icons::icon(QStringLiteral("refresh"), state_->scanning() ? Theme::greyLight : Theme::brand, 22));
    refresh->setAutoRaise(true);
    refresh->setEnabled(!state_->scanning());
    connect(refresh, &QToolButton::clicked, this, &PrintersPage::scan);
    head->addWidget(refresh);
    l->addLayout(head);

    const QList<PrinterDevice> devices = state_->discovered();
    // Left empty when no printer is connected; the rows below test for that before they compare.
    const QString connectedAddress = state_->connectedPrinter() ? state_->connectedPrinter()->address : QString();
    if (devices.isEmpty()) {
        auto* empty = new QWidget(c);
        empty->setObjectName(QStringLiteral("noDevices"));
        auto* el = new QVBoxLayout(empty);
        el->setContentsMargins(0, 12, 0, 6);
        el->setSpacing(6);
        auto* icon = new QLabel(empty);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(Icons::icon(QStringLiteral("print_disabled"), Theme::greyLight, 40).pixmap(40, 40));
        // The same notice serves two cases: during a scan it says that printers are being searched
        // for, and otherwise that none were found. The rescan button is added only in the second
        // case.
        el->addWidget(icon);
        QLabel* title = text(AppTranslations::tr(state_->scanning() ? QStringLiteral("searching_printers") : QStringLiteral("no_devices_found")),
                             15, 700, Theme::darkText, empty);
        title->setAlignment(Qt::AlignCenter);
        el->addWidget(title);
        QLabel* hint = text(AppTranslations::tr(QStringLiteral("no_devices_found_description")), 13, 500, Theme::slate, empty);
        hint->setAlignment(Qt::AlignCenter);
        el->addWidget(hint);
        if (!state_->scanning()) {
            auto* again = new QPushButton(AppTranslations::tr(QStringLiteral("rescan")), empty);
            again->setObjectName(QStringLiteral("rescan"));
            again->setCursor(Qt::PointingHandCursor);
            Theme::setLook(again, "framed squarer compactPad");
            Theme::setTone(again, Theme::Tone::brand);
            connect(again, &QPushButton::clicked, this, &PrintersPage::scan);
            el->addWidget(again, 0, Qt::AlignHCenter);
        }
        l->addWidget(empty);
        return;
    }
    for (const PrinterDevice& d : devices) {
        // Without the first test, a device with no address would match the empty string used when
        // nothing is connected, and its row would be marked as the current printer.
        const bool current = !connectedAddress.isEmpty() && d.address == connectedAddress;
        auto* row = new DeviceRow(c);
        row->setObjectName(QStringLiteral("deviceRow"));
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(56);
        Theme::setLook(row, current ? "listRow picked" : "listRow");
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(6, 6, 6, 6);
        auto* icon = new QLabel(row);
        icon->setPixmap(Icons::icon(kindIcon(d.type), current ? Theme::brand : Theme::slate, 24).pixmap(24, 24));
        // Mouse events pass through the icon and the labels to the row beneath, so the whole row
        // behaves as one button.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        rl->addWidget(icon);
        auto* col = new QVBoxLayout();
        col->setSpacing(0);
        QLabel* name = text(d.name.isEmpty() ? AppTranslations::tr(QStringLiteral("unknown_device")) : d.name, 14, 700, Theme::darkText, row);
        name->setObjectName(QStringLiteral("deviceName"));
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(name);
        // A device without an address gets just its name, with no second line holding a bare
        // separator.
        if (!d.address.isEmpty()) {
            QLabel* addr = text(kindLabel(d.type) + QStringLiteral(" · ") + d.address, 12, 500, Theme::slate, row);
            addr->setAttribute(Qt::WA_TransparentForMouseEvents);
            col->addWidget(addr);
        }
        rl->addLayout(col, 1);
        auto* trail = new QLabel(row);
        trail->setPixmap(Icons::icon(current ? QStringLiteral("check_circle") : QStringLiteral("chevron_right"),
                                     current ? Theme::brand : Theme::greyLight, 22)
                             .pixmap(22, 22));
        trail->setAttribute(Qt::WA_TransparentForMouseEvents);
        rl->addWidget(trail);
        // The device is captured by value, as the local devices list is gone when a click comes.
        connect(row, &QPushButton::clicked, this, [this, d] {
            runInBackground(selectPrinter(d), logBackgroundFailure(QStringLiteral("printers.select")));
        });
        l->addWidget(row);
    }
}

// Turns the typed text into a device, or shows an error toast and leaves the field as it is when
// networkDevice() returns none. From there a typed printer follows the same path as a found one.
// It reads networkField_ directly, so it may be called only while that field exists.
void PrintersPage::useNetworkAddress() {
    const std::optional<PrinterDevice> device = PrintersPageState::networkDevice(networkField_->text());
    if (!device) {
        MakeForm::errorMessage(toasts_, AppTranslations::tr(QStringLiteral("printer_network_invalid")), AppTranslations::tr(QStringLiteral("error")));
        return;
    }
    runInBackground(selectPrinter(*device), logBackgroundFailure(QStringLiteral("printers.network")));
}

// Asks for whatever is still missing, the role and then the paper size, and hands the choice to
// the state. The device is a copy in the coroutine's frame, because the row it came from may be
// rebuilt while a sheet is open.
QCoro::Task<void> PrintersPage::selectPrinter(PrinterDevice device) {
    QPointer<PrintersPage> self(this);
    std::optional<PrinterRole> role = state_->pendingRole();
    // A role pending from the stations section has been chosen already, so the first question is
    // skipped and the user is asked only for the paper.
    if (!role) {
        QStringList labels;
        for (PrinterRole r : PrinterRoles::all()) labels << PrinterRoles::label(r);
        auto asking = PrinterSheets::choose(AppTranslations::tr(QStringLiteral("printer_select_role")), QString(), labels, this);
        const std::optional<int> chosen = co_await asking;
        if (!self || !chosen) co_return;
        // The index works on PrinterRoles::all() because the labels were built from it in the same
        // order.
        role = PrinterRoles::all().at(*chosen);
    }
    auto paperAsk = PrinterSheets::choose(AppTranslations::tr(QStringLiteral("select_printer_type")),
                                          AppTranslations::tr(QStringLiteral("paper_size_help")),
                                          {QStringLiteral("58 mm"), QStringLiteral("72 mm"), QStringLiteral("80 mm")}, this);
    const std::optional<int> paper = co_await paperAsk;
    // The page may have been destroyed while the sheet was open, so self is checked before state_
    // is used; dismissing the sheet ends the flow with nothing chosen.
    if (!self || !paper) co_return;
    // Must stay in the same order as the sizes offered above: picking "72 mm" returns index 1,
    // which gives the code "72".
    static const QStringList codes{QStringLiteral("58"), QStringLiteral("72"), QStringLiteral("80")};
    auto choosing = state_->choose(device, *role, codes.at(*paper));
    // Nothing of the page is used after this wait, so self needs no further check.
    co_await choosing;
}
