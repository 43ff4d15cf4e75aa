#pragma once

#include "docdb/value.h"
#include "hr/employer.h"
#include "hr/employer_service.h"
#include "hr/hr_sources.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class FilePicker;
class QTemporaryDir;
namespace platform {
class FileStorage;
}

// The employee sheet without its widgets: every field as typed, the three folded panels, the
// photo picked, the checks and the save. A new employee's id is made when the sheet opens, so
// that its photo lies under its own folder and a save retried after a failed read-back updates
// the employee already stored instead of adding a second one.
class EmployerFormState : public QObject {
    Q_OBJECT
public:
    enum class Section { personal, professional, remuneration, extras, tax, bank };
    enum class Kind { text, multiline, money, number, date, choice };
    struct Field {
        QString name;      // the stored key
        QString labelKey;  // "{currency}" replaced by the shop's currency
        Kind kind = Kind::text;
        Section section = Section::personal;
        bool required = false;
    };
    // Every field in the order shown; only extras, tax and bank fold.
    static const std::vector<Field>& fields();
    static const Field* field(const QString& name);
    // The drop-downs' stored values (the status's by its name).
    static QStringList choicesOf(const QString& name);
    static const QString nationaliteParDefaut;

    struct Outcome {
        enum class Kind { invalid, refused, failed, added, modified } kind = Kind::invalid;
        QString message;  // translated; for invalid, the first refused field and why
        QString title;
        bool saved() const { return kind == Kind::added || kind == Kind::modified; }
    };

    // files: where the photo goes (none: a picked photo cannot be sent); picker: the picture's.
    EmployerFormState(HrSources sources, platform::FileStorage* files, FilePicker* picker, Boutique shop,
                      std::optional<Employer> existing = std::nullopt, QObject* parent = nullptr);
    ~EmployerFormState() override;

    const Boutique& shop() const { return shop_; }
    bool isEdit() const { return existing_.has_value(); }
    const std::optional<Employer>& existing() const { return existing_; }
    // The id the employee is or will be stored under.
    const QString& employeeId() const { return id_; }
    QString titleKey() const;
    QString labelOf(const Field& f) const;

    // ---- Values. A text field never filled is none; a date none until chosen.
    std::optional<QString> text(const QString& name) const;
    void setText(const QString& name, const QString& text);
    std::optional<QDate> date(const QString& name) const;
    void setDate(const QString& name, std::optional<QDate> day);
    bool consent() const { return consent_; }
    void setConsent(bool checked);

    bool unfolded(Section s) const;
    void setUnfolded(Section s, bool open);

    // The field's refusal after the last check; empty when it passed.
    QString errorOf(const QString& name) const { return errors_.value(name); }
    // Checks the fields of the unfolded panels; false when one is refused.
    bool validate();
    // The first refused field in the form's order, its label and why ("Poste : …"); empty when none.
    QString firstRefusal() const;
    // The first refused field's name; empty when none.
    QString firstRefusedField() const;

    // ---- Photo
    // The picture chosen, narrowed to 800 pixels wide; cancelling keeps the previous one.
    // False with a message for a file that is no picture.
    QCoro::Task<bool> pickPhoto();
    const QByteArray& pickedPhoto() const { return photoBytes_; }
    const std::optional<QString>& photoUrl() const { return photoUrl_; }

    // ---- Save
    bool saving() const { return saving_; }
    QCoro::Task<Outcome> save();
    // What the save writes, the photo aside: the unfolded panels' fields, amounts in the
    // stored unit. Valid once validate() passed.
    docdb::Map collect() const;

signals:
    void valuesChanged();
    void errorsChanged();
    void foldsChanged();
    void photoChanged();
    void savingChanged(bool saving);
    // A picture that could not be read; translated.
    void photoRefused(const QString& message);

private:
    bool included(const Field& f) const;
    QString check(const Field& f) const;
    QString initialText(const Field& f) const;
    QCoro::Task<QString> uploadPhoto();
    QCoro::Task<Outcome> write();

    HrSources sources_;
    platform::FileStorage* files_;
    FilePicker* picker_;
    Boutique shop_;
    std::optional<Employer> existing_;
    EmployerService service_;
    QString id_;
    // Stored by a save whose read-back failed: later saves update it.
    bool created_ = false;
    QHash<QString, std::optional<QString>> texts_;
    QHash<QString, std::optional<QDate>> dates_;
    bool consent_ = false;
    QHash<int, bool> folds_;
    QHash<QString, QString> errors_;
    QByteArray photoBytes_;
    QString photoName_;
    std::optional<QString> photoUrl_;
    std::unique_ptr<QTemporaryDir> photoDir_;
    bool saving_ = false;
};
