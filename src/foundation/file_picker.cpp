#include "foundation/file_picker.h"

#include <QFile>

namespace FilePicks {

QCoro::Task<std::optional<QByteArray>> pictureBytes(FilePicker& picker, QString titleKey) {
    auto asked = picker.pick(FilePick{FilePick::Kind::picture, {}, std::move(titleKey), false});
    const std::vector<PickedFile> files = co_await asked;
    if (files.empty()) co_return std::nullopt;
    QFile f(files.front().path);
    if (!f.open(QIODevice::ReadOnly)) co_return std::nullopt;
    co_return f.readAll();
}

}  // namespace FilePicks
