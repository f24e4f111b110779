/*
 * Implements the prompt interface with modal Qt dialogs. Each method opens a standard message box
 * or file dialog over the owner, blocks until the user dismisses it, and returns the answer.
 */
#include "builder/dialog/CheckerPrompts.h"

#include <QFileDialog>
#include <QMessageBox>

void WidgetPrompts::ShowMessage(QWidget* owner, Icon icon, const QString& caption,
                                const QString& text) {
    // NoIcon is the starting value, so Icon::None, and any value the switch does not name, shows a
    // box without an icon.
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
        case Icon::None:
            break;
        case Icon::Information:
            boxIcon = QMessageBox::Information;
            break;
        case Icon::Warning:
            boxIcon = QMessageBox::Warning;
            break;
        case Icon::Error:
            boxIcon = QMessageBox::Critical;
            break;
    }
    // The box has only an Ok button. exec runs a nested event loop, so queued calls posted by
    // workers are still delivered while it is open.
    QMessageBox box(boxIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

bool WidgetPrompts::AskYesNo(QWidget* owner, const QString& caption, const QString& text) {
    // Only an explicit Yes returns true. No is the default button, so pressing Enter refuses.
    return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString WidgetPrompts::AskDirectory(QWidget* owner, const QString& title) {
    // Passing an empty start directory leaves the starting location to Qt. Cancelling returns an
    // empty string, which OnBrowse ignores.
    return QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
}

QString WidgetPrompts::AskOpenFileName(QWidget* owner, const QString& title,
                                       const QString& filter) {
    return QFileDialog::getOpenFileName(owner, title, QString(), filter);
}

QString WidgetPrompts::AskSaveFileName(QWidget* owner, const QString& title,
                                       const QString& filter) {
    // Qt's dialog asks before replacing the name as chosen there.
    return QFileDialog::getSaveFileName(owner, title, QString(), filter);
}
