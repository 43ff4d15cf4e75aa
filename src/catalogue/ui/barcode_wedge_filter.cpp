/*
 * Turns key presses anywhere in the application into barcode scans. eventFilter feeds printable
 * characters to the wedge and lets them through, since they may be ordinary typing. On Enter it
 * asks the wedge for a code; if there is one and a screen can take it, the code is cut out of the
 * field it landed in and then dispatched.
 */
#include "catalogue/ui/barcode_wedge_filter.h"

#include "ui/modal_overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// Removes code from just before the text cursor, when it is what stands there.
template <typename Edit>
void takeOutOfTextEdit(Edit* edit, const QString& code) {
    QTextCursor cursor = edit->textCursor();
    // With the cursor at position 5, a code of 8 characters cannot stand before it.
    if (cursor.hasSelection() || cursor.position() < code.size()) return;
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(code.size()));
    if (cursor.selectedText() != code) return;
    cursor.removeSelectedText();
    edit->setTextCursor(cursor);
}
// An open completer list takes the keys of its field and hands them on by a direct call that no
// filter sees: the keys that land on it are the field's.
bool passesKeysOn(const QWidget* widget, const QWidget* focus) {
    return widget == QApplication::activePopupWidget() && widget->focusProxy() == focus;
}
}  // namespace

bool canHandleBarcodeScan(const QWidget* screen) {
    if (!screen || !screen->isVisible()) return false;
    if (QWidget* modal = QApplication::activeModalWidget())
        if (modal != screen->window() && !modal->isAncestorOf(screen)) return false;
    ModalOverlay* top = ModalOverlay::top(const_cast<QWidget*>(screen));
    return !top || !top->isOpen() || top->isAncestorOf(screen);
}

BarcodeWedgeFilter::BarcodeWedgeFilter(platform::Clock& clock, QObject* parent)
    : QObject(parent), wedge_(clock) {
    // Installed on the application object, so the filter sees key presses before the widget they
    // are meant for.
    qApp->installEventFilter(this);
}

BarcodeWedgeFilter::~BarcodeWedgeFilter() = default;

int BarcodeWedgeFilter::subscribe(QWidget* screen, std::function<void(const QString&)> onScan) {
    QPointer<QWidget> guard(screen);
    // The QPointer turns null when the screen is destroyed, so this test never touches a dead
    // widget.
    const int id = wedge_.subscribe({[guard] { return guard && canHandleBarcodeScan(guard); },
                                     std::move(onScan)});
    if (screen) {
        connect(screen, &QObject::destroyed, this, [this, id] { wedge_.unsubscribe(id); });
    }
    return id;
}

bool BarcodeWedgeFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    // A key ignored by the focused widget travels to its parents; count it once, where it landed.
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (focus ? widget != focus && !passesKeysOn(widget, focus) : !widget->isWindow()) return false;

    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const std::optional<QString> code = wedge_.feedEnter();
        // When no screen can take the code, Enter goes on to the field and the typed text stays.
        if (!code || !wedge_.anyCanHandle()) return false;
        // Done before dispatching, because the screen's handler may move the focus or close the
        // field.
        takeOutOfField(*code);
        wedge_.dispatch(*code);
        return true;
    }
    // Shift is left out on purpose, as capital letters in a code need it.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    if (text.size() != 1 || !text.at(0).isPrint()) return false;
    if (wedge_.feedChar(text.at(0))) typedInto_ = focus;
    return false;
}

void BarcodeWedgeFilter::takeOutOfField(const QString& code) {
    QWidget* field = typedInto_ ? typedInto_.data() : QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        if (line->isReadOnly() || line->hasSelectedText()) return;
        const QString text = line->text();
        // With the cursor at 10 and a code of 8 characters, the text from 2 to 9 must be the code.
        const int at = line->cursorPosition() - int(code.size());
        if (at < 0 || text.mid(at, code.size()) != code) return;
        // Deleting a selection keeps the surrounding text and the undo history, which setText
        // would clear.
        line->setSelection(at, int(code.size()));
        line->del();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        if (!plain->isReadOnly()) takeOutOfTextEdit(plain, code);
    } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
        if (!rich->isReadOnly()) takeOutOfTextEdit(rich, code);
    }
}
