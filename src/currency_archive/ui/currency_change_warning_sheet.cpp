/*
 * Asks the user before a currency change and turns the way the sheet closes into a yes or no. The
 * constructor lays out a header, a scrolling body and a row of two buttons, all from its
 * arguments; nothing is refreshed afterwards, so the sheet keeps no pointers to its widgets. The
 * small builders above it make the labels, tiles, stat cards and notices that fill the body. Each
 * button closes the sheet with a bool, which confirmCurrencyChangeArchive() awaits and hands to
 * its caller.
 */
#include "currency_archive/ui/currency_change_warning_sheet.h"

#include "currency_archive/currency_archive_figures.h"
#include "foundation/app_translations.h"
#include "ui/checkout_ui_theme.h"
#include "ui/fit_scroll.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text shows currency names and figures literally, even if they hold characters that look
// like markup. The object name is optional, for labels that need no finding later.
QLabel* warningText(const QString& text, const HeadingKit::TextStyle& style, QWidget* parent, const QString& name = {}) {
    auto* l = HeadingKit::label(text, style, parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

// An icon in a tile of a look, beside a text of its own.
QWidget* warningTile(const QString& icon, const QColor& color, const char* look, int side, QWidget* parent) {
    auto* tile = new QWidget(parent);
    // Has Qt draw the background of this bare QWidget through the style.
    tile->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(tile, look);
    tile->setFixedSize(side, side);
    auto* l = new QVBoxLayout(tile);
    l->setContentsMargins(0, 0, 0, 0);
    // The icon takes three fifths of the tile in whole pixels: 21 in a tile of 36, 24 in one of
    // 40. The multiplication comes first, as 3 / 5 alone would be 0 in integers.
    l->addWidget(Icons::label(icon, color, side * 3 / 5, tile), 0, Qt::AlignCenter);
    return tile;
}

// Shows one figure as an icon beside two lines. The title arrives as a translation key and is
// looked up here, while the figure's text is shown as it comes.
QWidget* warningStatCard(const CurrencyArchiveFigures::Figure& f, QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("warningStatCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(card, "outlinedTile");
    auto* l = new QHBoxLayout(card);
    const Theme::Spacing& sp = Theme::tokens().spacing;
    l->setContentsMargins(sp.l, sp.base, sp.l, sp.base);
    l->setSpacing(sp.l);
    l->addWidget(warningTile(f.icon, Theme::brand, "brandWell", 36, card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(sp.xxs);
    texts->addWidget(warningText(T(f.titleKey), CheckoutUiTheme::subtitle(12), card));
    texts->addWidget(warningText(f.text, CheckoutUiTheme::subtitle(14, CheckoutUiTheme::ink), card));
    // The stretch gives the texts all the width the icon leaves, so they wrap as late as possible.
    l->addLayout(texts, 1);
    return card;
}

// One shape for both notices: the caller's look and colour set the red price notice apart from the
// quieter cart one. The icon stays at the top, level with the first line of a wrapped text.
QWidget* warningNotice(const QString& icon, const QColor& color, const char* look, const QString& text, const QString& name, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(box, look);
    auto* l = new QHBoxLayout(box);
    const Theme::Spacing& sp = Theme::tokens().spacing;
    l->setContentsMargins(sp.l, sp.base, sp.l, sp.base);
    l->setSpacing(sp.base);
    l->addWidget(Icons::label(icon, color, 20, box), 0, Qt::AlignTop);
    l->addWidget(warningText(text, CheckoutUiTheme::subtitle(13, CheckoutUiTheme::ink), box), 1);
    return box;
}

}  // namespace

CurrencyChangeWarningSheet::CurrencyChangeWarningSheet(QWidget* host, const QString& oldDevise, const QString& newDevise,
                                                       const CurrencyArchiveSummary& summary)
    : BottomSheet(host, 0.92, Height::FitContent) {
    setObjectName(QStringLiteral("currencyChangeWarning"));
    setDismissible(false);
    setMaxPanelWidth(640);
    const Theme::Spacing& sp = Theme::tokens().spacing;
    QVBoxLayout* l = panelLayout();
    l->addWidget(HeadingKit::sheetHandle());

    // Made without a parent, as are the body and the actions; the layout or scroll area that takes
    // each one becomes its owner.
    auto* header = new QWidget;
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(sp.x4, sp.s, sp.x4, sp.m);
    hl->setSpacing(sp.l);
    hl->addWidget(warningTile(QStringLiteral("warning"), Theme::errorRed, "dangerFramed", 40, header));
    hl->addWidget(warningText(T("currency_change_warning_title"), CheckoutUiTheme::title(18), header, QStringLiteral("warningTitle")), 1);
    l->addWidget(header);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("warningBody"));
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(sp.x4, sp.xs, sp.x4, sp.l);
    bl->setSpacing(sp.l);
    // Named values for the intro text, so a translation can put the two currencies in whatever
    // order its sentence needs.
    const TrParams change{{QStringLiteral("from"), oldDevise}, {QStringLiteral("to"), newDevise}};
    bl->addWidget(warningText(AppTranslations::trParams(QStringLiteral("currency_change_warning_intro"), change),
                              CheckoutUiTheme::subtitle(14, CheckoutUiTheme::ink), body, QStringLiteral("warningIntro")));
    auto* badge = new QWidget(body);
    badge->setObjectName(QStringLiteral("currencyTransitionBadge"));
    auto* tl = new QHBoxLayout(badge);
    tl->setContentsMargins(0, sp.xs, 0, sp.xs);
    tl->setSpacing(sp.l);
    // Equal stretches on both ends keep the two currencies and the arrow centred together.
    tl->addStretch(1);
    tl->addWidget(warningText(oldDevise, CheckoutUiTheme::title(26, CheckoutUiTheme::brand), badge, QStringLiteral("transitionFrom")));
    tl->addWidget(Icons::label(QStringLiteral("arrow_forward"), Theme::brand, 26, badge));
    tl->addWidget(warningText(newDevise, CheckoutUiTheme::title(26, CheckoutUiTheme::brand), badge, QStringLiteral("transitionTo")));
    tl->addStretch(1);
    bl->addWidget(badge);
    bl->addWidget(warningText(T("currency_change_warning_body"), CheckoutUiTheme::title(15), body, QStringLiteral("warningHeading")));
    // The cards are given the old currency, since the figures describe what was recorded before
    // the change. Which cards appear, and in what order, is up to warningCards().
    for (const CurrencyArchiveFigures::Figure& f : CurrencyArchiveFigures::warningCards(summary, oldDevise)) bl->addWidget(warningStatCard(f, body));
    bl->addWidget(warningNotice(QStringLiteral("error_outline"), Theme::errorRed, "dangerFramed",
                                AppTranslations::trParams(QStringLiteral("currency_change_warning_prices"), {{QStringLiteral("to"), newDevise}}),
                                QStringLiteral("warningPrices"), body));
    bl->addWidget(warningNotice(QStringLiteral("shopping_cart"), Theme::slate, "well", T("currency_change_warning_cart"),
                                QStringLiteral("warningCart"), body));
    // An empty summary adds a note but skips nothing: the change still waits for the user's yes.
    if (!summary.hasData())
        bl->addWidget(warningText(T("currency_change_warning_no_data"), CheckoutUiTheme::subtitle(13), body, QStringLiteral("warningNoData")));
    // Only the body scrolls. The header and the buttons stay outside, so a long list of cards or a
    // low window does not push the two choices out of view.
    auto* scroll = new FitScroll;
    scroll->setObjectName(QStringLiteral("warningScroll"));
    // Lets the body follow the width of the view, so its labels wrap there; with the horizontal
    // bar off, wider content could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    l->addWidget(scroll, 1);

    auto* actions = new QWidget;
    actions->setObjectName(QStringLiteral("warningActions"));
    auto* al = new QHBoxLayout(actions);
    al->setContentsMargins(sp.x4, sp.m, sp.x4, sp.xxl);
    al->setSpacing(sp.base);
    auto* cancel = new QPushButton(T("cancel"), actions);
    cancel->setObjectName(QStringLiteral("warningCancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    Theme::setLook(cancel, "sheetCancel");
    // An explicit false, so that refusing is an answer of its own and not just a missing value.
    connect(cancel, &QPushButton::clicked, this, [this] { close(QVariant(false)); });
    auto* confirm = new QPushButton(T("currency_change_confirm_archive"), actions);
    confirm->setObjectName(QStringLiteral("warningConfirm"));
    confirm->setCursor(Qt::PointingHandCursor);
    Theme::setLook(confirm, "danger sheetConfirm");
    connect(confirm, &QPushButton::clicked, this, [this] { close(QVariant(true)); });
    al->addWidget(cancel, 1);
    // Twice the stretch of Cancel, so the confirm button takes the larger share of the row.
    al->addWidget(confirm, 2);
    l->addWidget(actions);
}

// The strings and the summary are taken by value: the coroutine keeps its own copies, whatever the
// caller does with its variables during the wait.
QCoro::Task<bool> confirmCurrencyChangeArchive(QWidget* host, QString oldDevise, QString newDevise, CurrencyArchiveSummary summary) {
    auto* sheet = new CurrencyChangeWarningSheet(host, oldDevise, newDevise, summary);
    sheet->open();
    const QVariant v = co_await sheet->result();
    // The type is checked before the value because toBool() alone is lenient: a number 1 or a
    // non-empty text such as "yes" would pass as consent. An empty result or another type counts
    // as no.
    co_return v.typeId() == QMetaType::Bool && v.toBool();
}
