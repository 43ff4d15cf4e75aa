/*
 * Wraps a FilePicker for two common requests. They treat failure differently: chosen logs an
 * exception and returns no files, while pictureBytes lets a picker's exception reach its caller.
 */
#include "foundation/file_picker.h"

#include <QDebug>
#include <QFile>

namespace FilePicks {

QCoro::Task<std::vector<PickedFile>> chosen(FilePicker& picker, FilePick pick, QString what) {
    try {
        // Both the call and the await sit inside the try, so a picker that throws before returning
        // its task is caught too.
        auto asked = picker.pick(std::move(pick));
        co_return co_await asked;
    } catch (const std::exception& e) {
        qWarning().noquote() << what << "picker failed:" << e.what();
        co_return std::vector<PickedFile>{};
    }
}

QCoro::Task<std::optional<QByteArray>> pictureBytes(FilePicker& picker, QString titleKey) {
    auto asked = picker.pick(FilePick{FilePick::Kind::picture, {}, std::move(titleKey), false});
    const std::vector<PickedFile> files = co_await asked;
    if (files.empty()) co_return std::nullopt;
    QFile f(files.front().path);
    if (!f.open(QIODevice::ReadOnly)) co_return std::nullopt;
    // An empty file gives an empty array, which differs from nullopt.
    co_return f.readAll();
}

}  // namespace FilePicks
