#pragma once
// Every question and message the dialog puts to the user goes through here, so tests can
// answer them. WidgetPrompts is the real thing (modal Qt dialogs); GUI thread only.

#include <QString>

class QWidget;

class CheckerPrompts {
public:
    enum class Icon { None, Information, Warning, Error };

    virtual ~CheckerPrompts() = default;
    // Returns when dismissed.
    virtual void ShowMessage(QWidget* owner, Icon icon, const QString& caption,
                             const QString& text) = 0;
    virtual bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) = 0;
    // "" when cancelled.
    virtual QString AskDirectory(QWidget* owner, const QString& title) = 0;
    virtual QString AskOpenFileName(QWidget* owner, const QString& title,
                                    const QString& filter) = 0;
    // The dialog itself asks before an existing file of the chosen name is replaced.
    virtual QString AskSaveFileName(QWidget* owner, const QString& title,
                                    const QString& filter) = 0;
};

class WidgetPrompts : public CheckerPrompts {
public:
    void ShowMessage(QWidget* owner, Icon icon, const QString& caption,
                     const QString& text) override;
    bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) override;
    QString AskDirectory(QWidget* owner, const QString& title) override;
    QString AskOpenFileName(QWidget* owner, const QString& title, const QString& filter) override;
    QString AskSaveFileName(QWidget* owner, const QString& title, const QString& filter) override;
};
