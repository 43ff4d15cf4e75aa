#pragma once

#include <QWidget>

#include <functional>

class Navigator;
class QScrollArea;
class QVBoxLayout;

// A module screen that answers its caller, shown on the navigator's stack as a sheet
// risen from the bottom: the handle, the header with its icon, title, subtitle and (when asked)
// close button, then the screen's own body and footer. Closing leaves the stack without an answer.
class ModuleSheetPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int topGap = 40;

    struct Sheet {
        QString name;  // the page's object name
        QString icon;
        QString title;
        QString subtitle;  // none when empty
        QString titleName;  // the header's object name; the page's name + "Title" when empty
        QString subtitleName;  // the subtitle's; the page's name + "Subtitle" when empty
        bool closeButton = false;  // for sheets whose footer has no cancel
        bool wrapSubtitle = true;
    };

protected:
    ModuleSheetPage(Navigator& nav, const Sheet& sheet, QWidget* parent = nullptr);
    // A page whose sheet waits for buildSheet, for a header that needs the screen's state.
    explicit ModuleSheetPage(Navigator& nav, QWidget* parent = nullptr);
    void buildSheet(const Sheet& sheet);
    // A sheet with its close button.
    ModuleSheetPage(Navigator& nav, const QString& name, const QString& icon, const QString& title, const QString& subtitle,
                QWidget* parent = nullptr);
    // Where the screen puts its body.
    QVBoxLayout* body() const { return body_; }
    QWidget* panel() const { return panel_; }
    Navigator& nav() const { return nav_; }
    // Whether the window was a phone's at the last placing.
    bool mobile() const { return mobile_; }

    // A form's body, named, on the sheets' margins and spacing: its fields go in its layout.
    struct FormBody {
        QWidget* widget;
        QVBoxLayout* fields;
    };
    static FormBody formBody(const QString& name);
    // The filled body in a scroll area that fills the sheet.
    QScrollArea* addScrolled(QWidget* form, const QString& scrollName);
    // Under the body, on the sheet's side margins.
    void addFooter(QWidget* footer);
    // The cancel and save footer; cancel leaves the stack without an answer.
    QWidget* addCancelSaveFooter(std::function<void()> onSave);

    // The panel's height on a page this high: all but the top gap unless the screen says otherwise.
    virtual int sheetHeight() const;
    // The window passed between a phone's width and a wider one.
    virtual void mobileChanged(bool phone);
    void placeSheet();
    void resizeEvent(QResizeEvent* event) override;

private:
    Navigator& nav_;
    QWidget* panel_ = nullptr;
    QVBoxLayout* sheet_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    bool mobile_ = false;
};
