#pragma once

#include "hr/employer.h"
#include "hr/employer_service.h"
#include "hr/hr_sources.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QueryListModel;

// The employee picker without its widgets: a company's employees by their shop's company, 30
// a page, asked again on every keystroke with the text as typed (an empty text lists them all).
class EmployerPickerState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;

    EmployerPickerState(HrSources sources, QString entrepriseId, QObject* parent = nullptr);
    ~EmployerPickerState() override;

    QueryListModel* list() const { return list_.get(); }
    const QString& searchText() const { return search_; }
    void setSearchText(const QString& text);
    // The search term the list's query asks for: the text in lower case, none when empty.
    std::optional<QString> term() const;
    std::optional<Employer> employerAt(int row) const;

private:
    EmployerService service_;
    QString entrepriseId_;
    QString search_;
    std::unique_ptr<QueryListModel> list_;
};
