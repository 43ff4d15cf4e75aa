/*
 * Reads and writes three small shared files: two JSON objects naming a screen and one text holding
 * the launch choice. The readers absorb exceptions and answer with none or a default, while the
 * writers let the store's exceptions reach the caller. A picked screen is saved with its id and
 * name, because the later match needs the name when the id has changed.
 */
#include "customer_display/customer_display_screen_files.h"

#include "foundation/record_fields.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcScreenFiles, "dorvik.customer_display.screens")

const QString kId = QStringLiteral("id");
const QString kAt = QStringLiteral("at");
const QString kName = QStringLiteral("name");

// An absent name becomes empty and so matches nothing, as the search by name runs only for a
// non-empty saved name.
QString trimmedName(const std::optional<QString>& name) { return name ? name->trimmed() : QString(); }
}  // namespace

namespace CustomerDisplayScreenFiles {

void publishScreen(const platform::DorvikSharedStorage& storage, const QString& id, qint64 nowMs) {
    storage.writeJson(screenFile, docdb::Map{{kId, id}, {kAt, nowMs}});
}

std::optional<Publication> readPublication(const platform::DorvikSharedStorage& storage) {
    try {
        const platform::SharedJsonRead read = storage.readJson(screenFile);
        if (read.state != platform::SharedJsonRead::State::object) return std::nullopt;
        // An id without a text form becomes empty and does not void the publication, so callers
        // must expect an empty id.
        return Publication{records::textForm(read.object.value(kId)).value_or(QString()),
                           records::wholeNumber(read.object.value(kAt))};
    } catch (const std::exception& e) {
        qCDebug(lcScreenFiles) << "screen file not read:" << e.what();
        return std::nullopt;
    }
}

void rememberScreen(const platform::DorvikSharedStorage& storage, const CustomerDisplayTarget& target) {
    storage.writeJson(prefFile, docdb::Map{{kId, target.id}, {kName, records::nullable(target.name)}});
}

std::optional<CustomerDisplayTarget> matchSavedScreen(const platform::DorvikSharedStorage& storage,
                                                      const CustomerDisplayTargets& targets) {
    platform::SharedJsonRead read;
    try {
        read = storage.readJson(prefFile);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (read.state != platform::SharedJsonRead::State::object) return std::nullopt;
    const QString id = records::textForm(read.object.value(kId)).value_or(QString());
    const QString name = records::textForm(read.object.value(kName)).value_or(QString()).trimmed();
    // Every id is tried before any name: if the second screen has the saved id and the first the
    // saved name, the second wins. Among screens of one name, the first in the list wins.
    if (!id.isEmpty())
        for (const CustomerDisplayTarget& t : targets)
            if (t.id == id) return t;
    // Screen names change with the port a cable is in; the model does not.
    if (!name.isEmpty())
        for (const CustomerDisplayTarget& t : targets)
            if (trimmedName(t.name) == name) return t;
    return std::nullopt;
}

bool launchOnStartup(const platform::DorvikSharedStorage& storage) {
    try {
        const platform::SharedFileRead read = storage.read(launchOnStartupFile);
        if (read.state != platform::SharedFileRead::State::text) return true;
        // Only the lower-case word turns the launch off: " false " does, "False" and "0" do not.
        return read.text.trimmed() != QLatin1String("false");
    } catch (const std::exception&) {
        return true;
    }
}

void setLaunchOnStartup(const platform::DorvikSharedStorage& storage, bool on) {
    storage.writeSync(launchOnStartupFile, docdb::Value(on ? QStringLiteral("true") : QStringLiteral("false")));
}

}  // namespace CustomerDisplayScreenFiles
