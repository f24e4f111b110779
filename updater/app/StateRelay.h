#pragma once

#include <QObject>
#include <QString>

// Carries the worker's texts and counts to the view. Emitting is thread-safe; a view connects
// with Qt::QueuedConnection so its slots run on its own thread with copied values, and a view
// that is gone has been disconnected by Qt, so nothing reaches it.
class StateRelay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void StateText(const QString& text);
    void TitleText(const QString& text);
    void FileCounts(int done, int total);
};
