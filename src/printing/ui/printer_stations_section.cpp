/*
 * Shows the printer stations as cards and runs the dialogs that add, delete or change one.
 * PrinterStationsSectionState holds the data: its changed signal makes rebuild() discard and
 * recreate the body, and its other signals are passed on to the Host callbacks or shown as an
 * error toast. Button clicks start coroutines that ask their questions first and call the state
 * only with an answer. The section can be destroyed while a question is open, so these coroutines
 * check a QPointer to it after a co_await before they touch its members.
 */
#include "printing/ui/printer_stations_section.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/offline_safe.h"
#include "printing/ui/printer_sheets.h"
#include "printing/ui/printer_ui_text.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using PrinterUi::text;

QPushButton* textButton(const QString& t, QWidget* parent) {
    auto* b = new QPushButton(t, parent);
    Theme::setLook(b, "text");
    Theme::setTone(b, Theme::Tone::brand);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// An internal printer gets the till icon whatever its connection type, so that test comes before
// the switch. The return after the switch covers a value outside the listed types.
QString connectionIcon(const PrinterStation& s) {
    if (s.isInternal) return QStringLiteral("point_of_sale");
    switch (s.connectionType) {
    case ConnectionType::USB: return QStringLiteral("usb");
    case ConnectionType::NET: return QStringLiteral("lan");
    case ConnectionType::SERIAL: return QStringLiteral("cable");
    case ConnectionType::BLE: return QStringLiteral("bluetooth");
    }
    return QStringLiteral("bluetooth");
}

}  // namespace

// Keeps the roles apart by colour on the chips; a value outside the listed roles falls back to the
// brand colour, the same as caisse.
QColor PrinterStationsSection::roleColor(PrinterRole role) {
    switch (role) {
    case PrinterRole::caisse: return Theme::brand;
    case PrinterRole::cuisine: return QColor(0xEF, 0x6C, 0x00);
    case PrinterRole::bar: return QColor(0x7B, 0x1F, 0xA2);
    case PrinterRole::etiquette: return QColor(0x19, 0x76, 0xD2);
    case PrinterRole::livraison: return QColor(0x00, 0x79, 0x6B);
    }
    return Theme::brand;
}

// The host is moved into host_ before state_ is built, as the members are declared in that order,
// and state_ must read pendingRole from host_ because the parameter has been moved from. Swapping
// the two members would break this.
PrinterStationsSection::PrinterStationsSection(const PrintersPageSources& sources, ToastCenter& toasts, Host host, QWidget* parent)
    : QWidget(parent),
      host_(std::move(host)),
      state_(new PrinterStationsSectionState(sources.stations(), sources.db, sources.guard, sources.session, host_.pendingRole, this)),
      toasts_(toasts) {
    setObjectName(QStringLiteral("printerStationsSection"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    auto* head = new QHBoxLayout();
    head->addWidget(text(AppTranslations::tr(QStringLiteral("printer_stations_title")), 18, 800, Theme::darkText, this), 1);
    QPushButton* add = textButton(AppTranslations::tr(QStringLiteral("printer_add_station")), this);
    add->setObjectName(QStringLiteral("addStation"));
    add->setIcon(Icons::icon(QStringLiteral("add"), Theme::brand, 20));
    head->addWidget(add);
    l->addLayout(head);
    l->addWidget(text(AppTranslations::tr(QStringLiteral("printer_stations_subtitle")), 14, 500, Theme::slate, this));
    body_ = new QVBoxLayout();
    body_->setSpacing(10);
    l->addLayout(body_);

    connect(add, &QPushButton::clicked, this, [this] {
        runInBackground(addStation(), logBackgroundFailure(QStringLiteral("printerStations.add")));
    });
    connect(state_, &PrinterStationsSectionState::changed, this, &PrinterStationsSection::rebuild);
    // The Host callbacks are optional: calling an empty std::function throws, so this relay and
    // the next two test theirs first.
    connect(state_, &PrinterStationsSectionState::stationsChanged, this, [this] {
        if (host_.onStationsChanged) host_.onStationsChanged();
    });
    connect(state_, &PrinterStationsSectionState::cancelAssignRequested, this, [this] {
        if (host_.onCancelAssign) host_.onCancelAssign();
    });
    connect(state_, &PrinterStationsSectionState::assignRequested, this, [this](PrinterRole role, std::optional<QString> label) {
        if (host_.onAssignRequested) host_.onAssignRequested(role, label);
    });
    // The state reports a failure as a translation key, which is turned into text here.
    connect(state_, &PrinterStationsSectionState::failed, this, [this](const QString& key) {
        MakeForm::errorMessage(toasts_, AppTranslations::tr(key), AppTranslations::tr(QStringLiteral("error")));
    });
    // The state's signals are connected by now, but the first content doesn't wait for one of
    // them.
    rebuild();
}

// Empties the body and fills it again from the state: the pending-role banner if there is one,
// then either the empty hint or the station cards in the state's order.
void PrinterStationsSection::rebuild() {
    while (QLayoutItem* item = body_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion is put off to the event loop, so a widget whose signal is still being
            // handled isn't destroyed under its own handler. Hiding it first keeps the old content
            // from showing beside the new.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting the item doesn't delete its widget, so
        // both need their own cleanup.
        delete item;
    }
    if (const std::optional<PrinterRole> pending = state_->pendingRole()) {
        auto* banner = new QWidget(this);
        banner->setObjectName(QStringLiteral("pendingRoleBanner"));
        banner->setAttribute(Qt::WA_StyledBackground);
        Theme::setLook(banner, "brandNotice");
        auto* bl = new QHBoxLayout(banner);
        bl->setContentsMargins(14, 10, 6, 10);
        auto* icon = new QLabel(banner);
        icon->setPixmap(Icons::icon(QStringLiteral("touch_app"), Theme::brand, 22).pixmap(22, 22));
        bl->addWidget(icon);
        bl->addWidget(text(trParams(QStringLiteral("printer_assigning_role"), {{QStringLiteral("role"), PrinterRoles::label(*pending)}}),
                           14, 600, Theme::darkText, banner),
                      1);
        auto* close = new QToolButton(banner);
        close->setObjectName(QStringLiteral("cancelAssign"));
        close->setIcon(Icons::icon(QStringLiteral("close"), Theme::slate, 20));
        close->setAutoRaise(true);
        // Goes to the state rather than straight to the host; the host hears of it through the
        // cancelAssignRequested relay set up in the constructor.
        connect(close, &QToolButton::clicked, state_, &PrinterStationsSectionState::cancelAssign);
        bl->addWidget(close);
        body_->addWidget(banner);
    }
    if (state_->stations().isEmpty()) {
        auto* empty = new QLabel(AppTranslations::tr(QStringLiteral("printer_stations_empty")), this);
        empty->setObjectName(QStringLiteral("stationsEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setMinimumHeight(70);
        empty->setFont(Theme::font(14, 500));
        Theme::setLook(empty, "hintBox");
        Theme::setTone(empty, Theme::Tone::slate);
        body_->addWidget(empty);
        // The banner, if shown, stays above the hint, so a role can be pending while there are no
        // stations yet.
        return;
    }
    for (const PrinterStation& s : state_->stations()) body_->addWidget(card(s));
}

// Builds one station's card. The button handlers capture the station by value, because s refers to
// an element of the state's list, which may change or go away before a click; the dialogs
// therefore work on the station as it was when the card was built.
QWidget* PrinterStationsSection::card(const PrinterStation& s) {
    auto* c = new QWidget(this);
    c->setObjectName(QStringLiteral("stationCard"));
    c->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(c, "card");
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(14, 10, 8, 12);
    l->setSpacing(6);
    auto* top = new QHBoxLayout();
    auto* chip = new QLabel(PrinterRoles::label(s.role), c);
    chip->setObjectName(QStringLiteral("roleChip"));
    // Used twice in the sheet below: solid for the text and with alpha 30 out of 255 for the
    // background. For cuisine the background comes out as rgba(239,108,0,30), a pale orange under
    // the orange label.
    const QColor color = roleColor(s.role);
    // Each role has its own colour: a sheet per chip.
    chip->setStyleSheet(Theme::sheet(QStringLiteral("color:%1; background:rgba(%2,%3,%4,30); border-radius:@r.control; padding:@c.pillPadY @sp.base; font-weight:@w.bold;"))
                            .arg(Theme::css(color))
                            .arg(color.red())
                            .arg(color.green())
                            .arg(color.blue()));
    top->addWidget(chip);
    top->addStretch(1);
    auto* del = new QToolButton(c);
    del->setObjectName(QStringLiteral("deleteStation"));
    del->setToolTip(AppTranslations::tr(QStringLiteral("delete")));
    del->setIcon(Icons::icon(QStringLiteral("delete_outline"), Theme::errorRed, 22));
    del->setAutoRaise(true);
    connect(del, &QToolButton::clicked, this, [this, s] {
        runInBackground(confirmDelete(s), logBackgroundFailure(QStringLiteral("printerStations.delete")));
    });
    top->addWidget(del);
    l->addLayout(top);
    l->addWidget(text(s.displayName(), 16, 800, Theme::darkText, c));
    auto* line = new QHBoxLayout();
    auto* icon = new QLabel(c);
    icon->setPixmap(Icons::icon(connectionIcon(s), Theme::slate, 18).pixmap(18, 18));
    line->addWidget(icon);
    QLabel* name = text(s.name, 13, 500, Theme::slate, c);
    name->setWordWrap(false);
    line->addWidget(name, 1);
    line->addWidget(text(s.paperSize + QStringLiteral(" mm"), 13, 600, Theme::slate, c));
    l->addLayout(line);
    auto* page = new QHBoxLayout();
    QLabel* pageText = text(PrinterStationsSectionState::codePageLine(s), 13, 600, Theme::darkText, c);
    pageText->setObjectName(QStringLiteral("codePageSummary"));
    page->addWidget(pageText, 1);
    QPushButton* changePage = textButton(AppTranslations::tr(QStringLiteral("change")), c);
    changePage->setObjectName(QStringLiteral("editCodePage"));
    connect(changePage, &QPushButton::clicked, this, [this, s] {
        runInBackground(editCodePage(s), logBackgroundFailure(QStringLiteral("printerStations.codePage")));
    });
    page->addWidget(changePage);
    l->addLayout(page);
    // The categories line appears only for roles that isKitchen() accepts. An empty categoryIds is
    // shown as "all categories", not as a count of zero.
    if (PrinterRoles::isKitchen(s.role)) {
        auto* cats = new QHBoxLayout();
        const QString summary = s.categoryIds.isEmpty()
                                    ? AppTranslations::tr(QStringLiteral("printer_all_categories"))
                                    : CountText::tr(QStringLiteral("printer_categories_count"), s.categoryIds.size());
        QLabel* sum = text(summary, 13, 600, Theme::darkText, c);
        sum->setObjectName(QStringLiteral("categoriesSummary"));
        cats->addWidget(sum, 1);
        QPushButton* edit = textButton(AppTranslations::tr(QStringLiteral("printer_edit_categories")), c);
        edit->setObjectName(QStringLiteral("editCategories"));
        connect(edit, &QPushButton::clicked, this, [this, s] {
            runInBackground(editCategories(s), logBackgroundFailure(QStringLiteral("printerStations.categories")));
        });
        cats->addWidget(edit);
        l->addLayout(cats);
    }
    return c;
}

// Asks for a role, then a label, and passes both to the state.
QCoro::Task<void> PrinterStationsSection::addStation() {
    QPointer<PrinterStationsSection> self(this);
    QStringList labels;
    for (PrinterRole r : PrinterRoles::all()) labels << PrinterRoles::label(r);
    auto asking = PrinterSheets::choose(AppTranslations::tr(QStringLiteral("printer_select_role")),
                                        AppTranslations::tr(QStringLiteral("printer_select_role_help")), labels, this);
    const std::optional<int> chosen = co_await asking;
    if (!self || !chosen) co_return;
    // The answer is an index into the labels, which were built by walking PrinterRoles::all(), so
    // the same index finds the role: 0 is the first of both. Filtering or sorting the labels would
    // break this.
    const PrinterRole role = PrinterRoles::all().at(*chosen);
    auto labelling = PrinterSheets::askLabel(PrinterStationsSectionState::labelPrefill(role), this);
    const std::optional<QString> typed = co_await labelling;
    // Unlike the role, a cancelled label doesn't stop the flow: typed is then nullopt and goes to
    // requestAssign() as it is.
    if (!self) co_return;
    state_->requestAssign(role, typed);
}

// The station is a copy held in the coroutine's frame, so it stays usable if the card is rebuilt
// while the dialog is open.
QCoro::Task<void> PrinterStationsSection::confirmDelete(PrinterStation station) {
    QPointer<PrinterStationsSection> self(this);
    auto* d = new MessageBoxDialog(AppTranslations::tr(QStringLiteral("printer_station_delete_title")),
                                   trParams(QStringLiteral("printer_station_delete_message"),
                                            {{QStringLiteral("name"), station.displayName()}}),
                                   this);
    d->setObjectName(QStringLiteral("deleteStationDialog"));
    QPointer<MessageBoxDialog> guard(d);
    d->addAction(AppTranslations::tr(QStringLiteral("cancel")), Theme::slate, [guard] {
        if (guard) guard->close();
    });
    d->addAction(AppTranslations::tr(QStringLiteral("delete")), Theme::errorRed, [guard] {
        if (guard) guard->close(true);
    });
    d->open();
    auto closed = d->result();
    const QVariant answer = co_await closed;
    // Cancelling closes without a value, and an invalid QVariant reads as false, so the station is
    // removed only after the delete button has closed the dialog with true.
    if (!self || !answer.toBool()) co_return;
    state_->removeStation(station.id);
}

QCoro::Task<void> PrinterStationsSection::editCategories(PrinterStation station) {
    QPointer<PrinterStationsSection> self(this);
    auto loading = state_->loadCategories();
    const std::optional<QList<PrinterStationsSectionState::Category>> categories = co_await loading;
    // Without a categories list there is nothing to choose from, so the sheet isn't opened.
    if (!self || !categories) co_return;
    auto* sheet = new CategoriesSheet(*categories, QSet<QString>(station.categoryIds.begin(), station.categoryIds.end()), this);
    sheet->open();
    auto closed = sheet->result();
    const QVariant saved = co_await closed;
    // Tests validity rather than emptiness: a dismissed sheet ends here, while a saved empty list
    // goes on to saveCategories().
    if (!self || !saved.isValid()) co_return;
    const QStringList ids = saved.toStringList();
    state_->saveCategories(station, QSet<QString>(ids.begin(), ids.end()));
}

QCoro::Task<void> PrinterStationsSection::editCodePage(PrinterStation station) {
    QPointer<PrinterStationsSection> self(this);
    auto asking = PrinterSheets::choose(AppTranslations::tr(QStringLiteral("printer_code_page_title")),
                                        AppTranslations::tr(QStringLiteral("printer_code_page_help")),
                                        PrinterStationsSectionState::codePageChoices(), this);
    const std::optional<int> chosen = co_await asking;
    if (!self || !chosen) co_return;
    // The index picked from codePageChoices() is used on EscPos::CodePages::offered(), so the two
    // lists must keep the same order and length.
    state_->saveCodePage(station, EscPos::CodePages::offered().at(*chosen));
}
