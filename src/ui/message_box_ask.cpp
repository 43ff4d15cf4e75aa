/*
 * Turns the confirm dialog into an awaitable bool: only the yes action sets the shared flag, read
 * after the dialog closes.
 */
#include "ui/message_box_ask.h"

#include "ui/message_box_dialog.h"

#include <memory>

namespace MessageBox {

QCoro::Task<bool> ask(QString message, QString title, QWidget* host) {
    auto yes = std::make_shared<bool>(false);
    MessageBoxDialog* dialog = confirm(message, [yes] { *yes = true, ModalOverlay::closeTop(); }, title, {}, host);
    co_await dialog->result();
    co_return *yes;
}

}  // namespace MessageBox
