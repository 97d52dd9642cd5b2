#pragma once

#include "actions/NotificationSink.h"
#include "actions/SnoozeChoice.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QListWidget;
class QMenu;
class QPushButton;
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
    void addFiredLine(const FiredLine& line) override;

    void setVisible(bool visible) override;

    // What a snooze does: the window only says which line and for how long.
    using SnoozeHandler = std::function<void(const FiredLine& line, SnoozeChoice choice)>;
    void setSnoozeHandler(SnoozeHandler handler) { m_snooze = std::move(handler); }
    // The selected line, or the last one when none is selected.
    const FiredLine* lineToSnooze() const;
    // Snoozes lineToSnooze(); "Other..." asks for the minutes first.
    void snooze(SnoozeChoice choice);
    void snoozeForOtherMinutes();

    QListWidget* kvxList = nullptr;
    QPushButton* kvxSnoozeButton = nullptr;
    QMenu* kvxSnoozeMenu = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appendLine(const FiredLine& line);
    void buildSnoozeMenu();
    void openBeside(QWidget* dialog);
    void keepClearOf(const QWidget* dialog);
    void detachFromDialog();
    void followTheModalDialog();

    // The modal dialog this window is opened beside while it is open.
    QPointer<QWidget> m_dialog;

    bool m_placed = false;

    std::vector<FiredLine> m_lines; // what made each line of kvxList
    SnoozeHandler m_snooze;
};
