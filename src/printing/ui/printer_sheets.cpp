/*
 * Asks the printers page's questions in bottom sheets and a dialog, and hands the answers back to
 * coroutines. The two PrinterSheets functions open their window, suspend on its result and turn an
 * invalid QVariant, meaning closed without an answer, into nullopt. CategoriesSheet leaves opening
 * and awaiting to its caller: clicks change its CategorySelection, sync() redraws the boxes from
 * it, and the save button closes the sheet with the ids.
 */
#include "printing/ui/printer_sheets.h"

#include "foundation/app_translations.h"
#include "ui/message_box_dialog.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The row takes no keyboard focus, and bold drops the "medium" part of the look; choose() uses it
// for the cancel row.
QPushButton* sheetRow(const QString& text, const QColor& color, bool bold, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(52);
    Theme::setLook(b, bold ? "menuRow largeText" : "menuRow largeText medium");
    Theme::setTextColor(b, color);
    return b;
}

QLabel* heading(const QString& text, int size, int weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(Theme::font(size, weight));
    Theme::setLook(l, "sheetHeading");
    Theme::setTextColor(l, color);
    return l;
}

}  // namespace

namespace PrinterSheets {

// Title, message and actions are taken by value because the coroutine's frame must own them while
// it is suspended.
QCoro::Task<std::optional<int>> choose(QString title, QString message, QStringList actions, QWidget* host) {
    auto* sheet = new BottomSheet(host, 0.8, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("printerChoiceSheet"));
    sheet->setMaxPanelWidth(520);
    QVBoxLayout* l = sheet->panelLayout();
    l->setContentsMargins(0, 20, 0, 10);
    l->setSpacing(0);
    l->addWidget(heading(title, 18, 800, Theme::darkText, sheet->panel()));
    if (!message.isEmpty()) {
        l->addSpacing(6);
        l->addWidget(heading(message, 14, 500, Theme::slate, sheet->panel()));
    }
    l->addSpacing(14);
    QPointer<BottomSheet> guard(sheet);
    for (int i = 0; i < actions.size(); ++i) {
        QPushButton* b = sheetRow(actions.at(i), Theme::darkText, false, sheet->panel());
        b->setObjectName(QStringLiteral("choice%1").arg(i));
        // Closes with the row's index as the result. The QPointer turns a click into a no-op once
        // the sheet is gone.
        QObject::connect(b, &QPushButton::clicked, sheet, [guard, i] {
            if (guard) guard->close(i);
        });
        l->addWidget(b);
    }
    QPushButton* cancel = sheetRow(AppTranslations::tr(QStringLiteral("cancel")), Theme::errorRed, true, sheet->panel());
    cancel->setObjectName(QStringLiteral("choiceCancel"));
    QObject::connect(cancel, &QPushButton::clicked, sheet, [guard] {
        if (guard) guard->close();
    });
    l->addSpacing(6);
    l->addWidget(cancel);
    sheet->open();
    auto closed = sheet->result();
    const QVariant chosen = co_await closed;
    // Validity, not the number, tells a choice from a cancel: the first action closes with 0,
    // which is a valid QVariant and comes back as 0, while close() without a value ends here as
    // nullopt.
    if (!chosen.isValid()) co_return std::nullopt;
    co_return chosen.toInt();
}

QCoro::Task<std::optional<QString>> askLabel(QString prefill, QWidget* host) {
    auto* d = new MessageBoxDialog(AppTranslations::tr(QStringLiteral("printer_station_label_title")),
                                   AppTranslations::tr(QStringLiteral("printer_station_label")), host);
    d->setObjectName(QStringLiteral("printerLabelDialog"));
    auto* edit = new QLineEdit(prefill, d->card());
    edit->setObjectName(QStringLiteral("printerLabelField"));
    edit->setPlaceholderText(AppTranslations::tr(QStringLiteral("printer_station_label_hint")));
    edit->setMinimumHeight(42);
    auto* layout = qobject_cast<QVBoxLayout*>(d->card()->layout());
    // Puts the field just before the last item of the card's layout: with three items it goes in
    // at index 2. This relies on the card having a QVBoxLayout that isn't empty.
    layout->insertWidget(layout->count() - 1, edit);
    QPointer<MessageBoxDialog> guard(d);
    d->addAction(AppTranslations::tr(QStringLiteral("cancel")), Theme::slate, [guard] {
        if (guard) guard->close();
    });
    d->addAction(AppTranslations::tr(QStringLiteral("continue")), Theme::brand, [guard, edit] {
        // Spaces at both ends are cut, so " Bar 1 " becomes "Bar 1". Confirming a blank field
        // still closes with a valid, empty string, which the caller can tell from a cancel.
        if (guard) guard->close(edit->text().trimmed());
    });
    d->open();
    edit->setFocus();
    auto closed = d->result();
    const QVariant typed = co_await closed;
    if (!typed.isValid()) co_return std::nullopt;
    co_return typed.toString();
}

}  // namespace PrinterSheets

CategoriesSheet::CategoriesSheet(const QList<PrinterStationsSectionState::Category>& categories, QSet<QString> start,
                                 QWidget* host)
    : BottomSheet(host, 0.85, BottomSheet::Height::FitContent), selection_(std::move(start)) {
    setObjectName(QStringLiteral("printerCategoriesSheet"));
    setMaxPanelWidth(560);
    QVBoxLayout* l = panelLayout();
    l->setContentsMargins(20, 20, 20, 16);
    l->setSpacing(10);
    l->addWidget(heading(AppTranslations::tr(QStringLiteral("printer_categories_title")), 18, 800, Theme::darkText, panel()));
    l->addWidget(heading(AppTranslations::tr(QStringLiteral("printer_categories_help")), 14, 500, Theme::slate, panel()));

    auto* list = new QWidget();
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(2);
    all_ = new QCheckBox(AppTranslations::tr(QStringLiteral("printer_all_categories")), list);
    all_->setObjectName(QStringLiteral("allCategories"));
    all_->setFont(Theme::font(15, 700));
    ll->addWidget(all_);
    // The click has already flipped the box by itself, but selection_ decides what is shown: it is
    // changed first, then sync() sets the boxes from it.
    connect(all_, &QCheckBox::clicked, this, [this] {
        selection_.toggleAll();
        sync();
    });
    for (const auto& c : categories) {
        auto* box = new QCheckBox(c.nom, list);
        box->setFont(Theme::font(15, 500));
        ids_.append(c.id);
        boxes_.append(box);
        ll->addWidget(box);
        // The handler keeps its own copy of the id, since the categories list belongs to the
        // caller and may be gone by the time of a click.
        const QString id = c.id;
        connect(box, &QCheckBox::clicked, this, [this, id] {
            selection_.toggle(id);
            sync();
        });
    }
    ll->addStretch(1);
    auto* scroll = new QScrollArea(panel());
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Allows 36 pixels a row, counting the "all" box, up to 360: four categories give 36 * 5 =
    // 180, and from nine on the height stays at 360 and the list scrolls.
    scroll->setMinimumHeight(std::min(360, 36 * int(categories.size() + 1)));
    l->addWidget(scroll, 1);

    save_ = new QPushButton(AppTranslations::tr(QStringLiteral("save")), panel());
    save_->setObjectName(QStringLiteral("saveCategories"));
    save_->setMinimumHeight(46);
    save_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(save_, "solid largeText");
    Theme::setTone(save_, Theme::Tone::brand);
    connect(save_, &QPushButton::clicked, this, [this] {
        const QStringList ids(selection_.ids().begin(), selection_.ids().end());
        // An empty list is still a valid QVariant, so saving with no ids differs from dismissing
        // the sheet. The ids come out of a set, so their order carries no meaning.
        close(QVariant(ids));
    });
    l->addWidget(save_);
    sync();
}

// ids_ and boxes_ are filled together in the constructor, so index i names the same category in
// both. setChecked() doesn't emit clicked, so the handlers don't run again.
void CategoriesSheet::sync() {
    all_->setChecked(selection_.all());
    for (int i = 0; i < boxes_.size(); ++i) boxes_[i]->setChecked(selection_.has(ids_[i]));
}
