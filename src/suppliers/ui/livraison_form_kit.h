#pragma once

#include "foundation/app_translations.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// The small pieces the direct-delivery form's files build their rows from.
namespace LivraisonFormKit {

inline QString lfwTr(const QString& key) { return AppTranslations::tr(key); }

inline QLineEdit* lfwLine(const QString& hint, const QString& name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    FieldLook::decorate(edit, hint, QString(), QString(), FieldBox::Look::Module);
    return edit;
}

// Sets a field's text only when it differs, so the cursor of the one being typed in stays.
inline void lfwSync(QLineEdit* edit, const QString& text) {
    if (edit && edit->text() != text) edit->setText(text);
}

inline QLabel* lfwText(const QString& text, int size, int weight, Theme::Tone tone, const QString& name = {}) {
    auto* l = new QLabel(text);
    if (!name.isEmpty()) l->setObjectName(name);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    return l;
}

inline QToolButton* lfwIconButton(const QString& icon, const QColor& color, const QString& tip, const QString& name) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(Icons::icon(icon, color, 20));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setCursor(Qt::PointingHandCursor);
    Theme::setLook(b, "icon");
    return b;
}

}  // namespace LivraisonFormKit
