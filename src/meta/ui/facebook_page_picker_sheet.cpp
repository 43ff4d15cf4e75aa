/*
 * Lets the user pick one page from a list and returns its id to a waiting coroutine.
 * chooseFacebookPage opens the sheet and suspends on its result; a tap on a row closes the sheet
 * with that page's id, and the cancel button closes it without one. The coroutine then resumes and
 * turns the result into an optional string.
 */
#include "meta/ui/facebook_page_picker_sheet.h"

#include "foundation/app_translations.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/line_clamp_label.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One page: its name on at most two lines, its id below, a chevron.
QWidget* fppRow(const MetaFacebookOAuthPageOption& page, std::function<void()> onTap, QWidget* parent) {
    const Theme::Tokens& t = Theme::tokens();
    // Created without a parent, since it is handed to the DebouncedInkWell below; the caller gets
    // that wrapper, not the row, to put in its layout.
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("facebookPageRow"));
    row->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(row, "tile");
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(t.spacing.l, t.spacing.base, t.spacing.l, t.spacing.base);
    h->setSpacing(t.spacing.l);
    h->addWidget(Icons::label(QStringLiteral("facebook"), t.colors.facebook, 22, row));
    auto* col = new QVBoxLayout;
    col->setSpacing(t.spacing.xxs);
    auto* name = new LineClampLabel(page.name, 2, row);
    Theme::setText(name, t.type.control, 700, Theme::Tone::ink);
    col->addWidget(name);
    auto* id = new QLabel(page.id, row);
    Theme::setText(id, t.type.caption, 400, Theme::Tone::slate);
    col->addWidget(id);
    h->addLayout(col, 1);
    h->addWidget(Icons::label(QStringLiteral("chevron_right"), t.colors.slate, 22, row));
    auto* well = new DebouncedInkWell(row, std::move(onTap), t.radii.large, parent);
    well->setCursor(Qt::PointingHandCursor);
    return well;
}

}  // namespace

// The heading and the cancel button sit outside the scroll area, so they stay in view however many
// pages there are; the list takes the remaining height.
FacebookPagePickerSheet::FacebookPagePickerSheet(QWidget* host, const QList<MetaFacebookOAuthPageOption>& pages)
    : BottomSheet(host, 0.72, Height::FitContent) {
    setObjectName(QStringLiteral("facebookPagePicker"));
    const Theme::Tokens& t = Theme::tokens();
    QVBoxLayout* l = panelLayout();
    l->addWidget(HeadingKit::sheetHandle(panel()));
    auto* head = new QWidget(panel());
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(t.spacing.x4, t.spacing.m, t.spacing.x4, t.spacing.m);
    hl->setSpacing(t.spacing.l);
    hl->addWidget(Icons::label(QStringLiteral("facebook"), t.colors.facebook, 28, head), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(T("meta_setup_choose_page_label"), head);
    title->setWordWrap(true);
    Theme::setText(title, t.type.large, 800, Theme::Tone::ink);
    texts->addWidget(title);
    auto* line = new QLabel(T("meta_setup_choose_page"), head);
    line->setWordWrap(true);
    Theme::setText(line, t.type.small, 500, Theme::Tone::slate);
    texts->addWidget(line);
    hl->addLayout(texts, 1);
    l->addWidget(head);

    auto* scroll = new QScrollArea(panel());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(t.spacing.xxl, t.spacing.xs, t.spacing.xxl, t.spacing.xs);
    col->setSpacing(t.spacing.m);
    for (const MetaFacebookOAuthPageOption& page : pages) {
        // The id is copied into the handler because the tap comes long after the loop, when the
        // reference to the page can no longer be relied on.
        col->addWidget(fppRow(page, [this, id = page.id] { close(id); }, list));
    }
    // The list's layout is filled before this call, as Qt requires the layout to be in place when
    // a scroll area receives its widget.
    scroll->setWidget(list);
    l->addWidget(scroll, 1);

    auto* cancel = new QPushButton(T("cancel"), panel());
    cancel->setObjectName(QStringLiteral("facebookPageCancel"));
    Theme::setLook(cancel, "text");
    // Closing without an id is what chooseFacebookPage reports as no choice.
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    l->addWidget(cancel, 0, Qt::AlignHCenter);
    l->addSpacing(t.spacing.xxl);
}

// The pages are taken by value so that the coroutine holds its own list. An empty list returns at
// once and no sheet is opened.
QCoro::Task<std::optional<QString>> chooseFacebookPage(QWidget* host, QList<MetaFacebookOAuthPageOption> pages) {
    if (pages.isEmpty()) co_return std::nullopt;
    auto* sheet = new FacebookPagePickerSheet(host, pages);
    sheet->open();
    const QVariant v = co_await sheet->result();
    // A missing value and an empty id both become nullopt, so a caller that gets a string knows it
    // is not empty. Only the result is read after the wait, not the sheet itself.
    if (!v.isValid() || v.toString().isEmpty()) co_return std::nullopt;
    co_return v.toString();
}
