#pragma once

#include "actions/NotificationSink.h"

#include <QPointer>
#include <QWidget>

class QListWidget;
class StartupPass;

// The notification window: a fixed-size window holding one list of lines. It
// is created hidden at program start, opens on the first line added, and only
// hides when closed, so it lives for the whole run.
class TkvxNotifForm : public QWidget, public NotificationSink {
    Q_OBJECT
public:
    // Builds the window, then runs the start-up pass through startupPass;
    // startup messages found by the pass already open the window.
    explicit TkvxNotifForm(StartupPass& startupPass, QWidget* parent = nullptr);

    void AddNotification(const QString& line) override;

    void setVisible(bool visible) override;

    QListWidget* kvxList = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appendLine(const QString& line);
    void openBeside(QWidget* dialog);
    void keepClearOf(const QWidget* dialog);
    void detachFromDialog();
    void followTheModalDialog();

    // The modal dialog this window is opened beside while it is open.
    QPointer<QWidget> m_dialog;

    bool m_placed = false;
};
