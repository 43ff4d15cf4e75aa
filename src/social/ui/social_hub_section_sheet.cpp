/*
 * Builds and opens a bottom sheet with a title and one row per hub section. The current section is
 * marked once while the rows are built, because a choice closes the sheet.
 */
#include "social/ui/social_hub_section_sheet.h"

#include "foundation/app_translations.h"
#include "social/ui/social_hub_section_row.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

BottomSheet* showSocialHubSectionSheet(QWidget* host, std::function<void(SocialHubSection)> onSelect, SocialHubSection current) {
    auto* sheet = new BottomSheet(host, 0.9, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("socialHubSectionSheet"));
    sheet->setPanelColor(Theme::surface);
    const auto& sp = Theme::tokens().spacing;
    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    // Created without a parent; adding it to the panel layout below gives it one.
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(sp.xxl, sp.xs, sp.xxl, sp.x6);
    col->setSpacing(sp.xxs);
    auto* title = new QLabel(AppTranslations::tr(trKey("social_hub_all_sections")), body);
    title->setObjectName(QStringLiteral("socialHubSheetTitle"));
    Theme::setText(title, Theme::tokens().type.title, 700, Theme::Tone::ink);
    col->addWidget(title);
    col->addSpacing(sp.m);
    // onSelect runs first and may destroy the sheet. The guarded pointer then turns null and
    // close() is skipped instead of being called on a deleted object.
    QPointer<BottomSheet> guard(sheet);
    for (SocialHubSection s : SocialHubSections::all()) {
        auto* row = new SocialHubSectionRow(s, QStringLiteral("check_circle"), body);
        row->setCurrent(s == current);
        // Each row's handler keeps its own copy of onSelect, so the caller's function object need
        // not outlive this call.
        QObject::connect(row, &SocialHubSectionRow::tapped, sheet, [guard, onSelect](SocialHubSection picked) {
            if (onSelect) onSelect(picked);
            if (guard) guard->close();
        });
        col->addWidget(row);
    }
    pl->addWidget(body);
    sheet->open();
    return sheet;
}
