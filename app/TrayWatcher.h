#pragma once

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QObject>

#include <cstdint>

class QDBusServiceWatcher;
struct xcb_connection_t;

// Whether the desktop has a notification area, and a signal when one
// appears: an XEmbed tray manager taking the screen's _NET_SYSTEM_TRAY_Sn
// selection (it announces itself with a MANAGER message on the root
// window), or a StatusNotifierWatcher with a host on the session bus. A
// panel that starts after the program (a common race at login) then gets
// the icon at once.
//
// The answers are our own rather than Qt's: Qt decides once per process
// whether the bus has a StatusNotifierWatcher, so asking it before one is
// there would keep the icon off the bus for good.
class TrayWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TrayWatcher(const QDBusConnection& session, QObject* parent = nullptr);
    ~TrayWatcher() override;

    bool isTrayPresent() const;
    bool hasXEmbedTray() const;
    bool hasStatusNotifierHost() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // A notification area may have appeared; isTrayPresent() says.
    void trayAppeared();

private slots:
    // The watcher's name came, or its host registered.
    void busChanged();

private:
    void watchX();
    void watchBus();

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_busWatcher = nullptr;
    xcb_connection_t* m_xcb = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_managerAtom = 0;
    std::uint32_t m_selectionAtom = 0;
};
