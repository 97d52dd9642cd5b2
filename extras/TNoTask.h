#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps its form off the taskbar. On the Linux desktop a window gets a
// taskbar button when it is an ordinary top-level window, so the hider
// gives its form the tool-window type: Qt then marks it as a utility window
// transient for the application (on X11, _NET_WM_WINDOW_TYPE_UTILITY and
// WM_TRANSIENT_FOR), which taskbars leave out. It watches its form and puts
// the type back just before the form is shown, should anything have changed
// it. Events pass through unchanged.
//
// HideForm (on by default) chooses between off the taskbar and an ordinary
// window with its button.
class TNoTask : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool HideForm READ IsIt WRITE SetIt)
public:
    // owner is the form; the hook is installed at once.
    explicit TNoTask(QWidget* owner);
    ~TNoTask() override; // removes the hook

    bool IsIt() const { return m_hideForm; }
    void SetIt(bool hide);
    // Gives the form the window type that HideForm asks for.
    void ProcessEnabled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HookParent();
    void UnhookParent();
    Qt::WindowFlags wantedFlags() const;
    void retypeBeingShown();

    QPointer<QWidget> m_owner;
    bool m_hideForm = true;
    bool m_hooked = false;
};
