/*
 * Passes text to and from the application's QClipboard; without one, writes are dropped and reads
 * return an empty string.
 */
#include "social/ui/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void QtClipboard::setText(const QString& text) {
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

QString QtClipboard::text() const {
    auto* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}
