#include "hr/ui/employer_detail_view.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "hr/ui/employer_avatar.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EmployerDetailView::EmployerDetailView(const Employer& e, const QString& devise, QColor statusColor, ProduitImageLoader* images,
                                       Actions actions, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("employerDetail"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new EmployerAvatar(e.nom, e.photo, 64, images, this));
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    auto* name = new QLabel(e.nom, this);
    name->setObjectName(QStringLiteral("employerDetailName"));
    name->setWordWrap(true);
    Theme::setText(name, 18, 700, Theme::Tone::ink);
    names->addWidget(name);
    auto* poste = new QLabel(e.poste && !e.poste->isEmpty() ? *e.poste : QStringLiteral("—"), this);
    poste->setWordWrap(true);
    Theme::setText(poste, 13, 500, Theme::Tone::slate);
    names->addWidget(poste);
    names->addWidget(ModulePageUi::statusChip(statusColor, AppTranslations::tr(EmployerStatuses::labelKey(e.status))), 0, Qt::AlignLeft);
    head->addLayout(names, 1);
    v->addLayout(head);
    const auto line = [&](const QString& key, const QString& value) {
        auto* l = new QLabel(AppTranslations::tr(key) + QStringLiteral(" : ") + value, this);
        l->setWordWrap(true);
        Theme::setText(l, 13, 500, Theme::Tone::slateDark);
        v->addWidget(l);
    };
    if (e.departement && !e.departement->isEmpty()) line(QStringLiteral("department"), *e.departement);
    line(QStringLiteral("base_salary"), Money::moneyFormat(docdb::Value(e.salaireBase), devise));
    if (e.telephone && !e.telephone->isEmpty()) line(QStringLiteral("phone"), *e.telephone);
    if (actions.edit || actions.remove) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        if (actions.edit) {
            QPushButton* b = PosTableUi::editAction(actions.edit, AppTranslations::tr(QStringLiteral("edit")));
            b->setObjectName(QStringLiteral("employerEdit"));
            b->setFixedSize(PosTableUi::kButtonSide, PosTableUi::kButtonSide);
            row->addWidget(b);
        }
        if (actions.remove) {
            QPushButton* b = PosTableUi::deleteAction(actions.remove, AppTranslations::tr(QStringLiteral("delete")));
            b->setObjectName(QStringLiteral("employerDelete"));
            b->setFixedSize(PosTableUi::kButtonSide, PosTableUi::kButtonSide);
            row->addWidget(b);
        }
        v->addLayout(row);
    }
    v->addStretch(1);
}
