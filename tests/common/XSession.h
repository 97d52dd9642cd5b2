#pragma once

// An X display of its own for whole-program tests: Xvfb on a free display
// number with trayer as the notification area at the top right, both
// started and stopped by tools/xvfb-tray.sh (KVX_XVFB_TRAY_SCRIPT), and
// xdotool to work the windows as a user would.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class XSession {
public:
    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession()
    {
        if (!m_display.isEmpty())
            runScript({QStringLiteral("stop"), m_folder.path()});
    }

    // Xvfb, trayer and xdotool (tools/setup.sh installs them).
    static bool toolsInstalled()
    {
        for (const char* tool : {"Xvfb", "trayer", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return false;
        }
        return true;
    }

    // Starts the display and, unless told not to, the notification area;
    // false, with error() saying why, when either did not come up.
    enum class Tray { Now, Later };
    bool start(QSize screen, Tray tray = Tray::Now)
    {
        const auto display = runScript({QStringLiteral("start"), m_folder.path(),
            QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()),
            tray == Tray::Now ? QStringLiteral("tray") : QStringLiteral("notray")});
        if (!display || !display->startsWith(':')) {
            m_error = QStringLiteral("tools/xvfb-tray.sh did not start the display");
            return false;
        }
        m_display = QString::fromLatin1(display->trimmed());
        return true;
    }

    // The notification area of a display started with Tray::Later.
    bool startTray() { return runScript({QStringLiteral("tray"), m_folder.path()}).has_value(); }

    QString error() const { return m_error; }
    QString display() const { return m_display; }
    // Where the notification area is, as tools/xvfb-tray.sh puts it.
    QRect trayArea(QSize screen) const { return {screen.width() - kTrayWidth, 0, kTrayWidth, kTrayHeight}; }

    // The environment for a program on this display.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        return env;
    }

    // xdotool's output, or nothing when it failed.
    std::optional<QByteArray> xdotool(const QStringList& args) const
    {
        return run(QStringLiteral("xdotool"), args, 15000);
    }

    // The windows whose title (or, with By::ClassName, the program's part of
    // its class) matches the pattern, a regular expression, by X window id:
    // the mapped ones, or all of them (xdotool counts an icon embedded in the
    // notification area as unmapped, and finds it by its class only).
    enum class Mapped { Only, Any };
    enum class By { Title, ClassName };
    QStringList windows(const QString& pattern, Mapped mapped = Mapped::Only, By by = By::Title) const
    {
        QStringList args{QStringLiteral("search"), by == By::Title ? QStringLiteral("--name") : QStringLiteral("--classname"),
            pattern};
        if (mapped == Mapped::Only)
            args.insert(1, QStringLiteral("--onlyvisible"));
        const auto found = xdotool(args);
        return found ? QString::fromLatin1(*found).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    }

    // A window's place on the screen, frame excluded.
    std::optional<QRect> geometry(const QString& window) const
    {
        const auto shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        if (!shell)
            return std::nullopt;
        QRect rect;
        for (const QByteArray& line : shell->split('\n')) {
            const QList<QByteArray> pair = line.split('=');
            if (pair.size() != 2)
                continue;
            const int value = pair[1].toInt();
            if (pair[0] == "X")
                rect.moveLeft(value);
            else if (pair[0] == "Y")
                rect.moveTop(value);
            else if (pair[0] == "WIDTH")
                rect.setWidth(value);
            else if (pair[0] == "HEIGHT")
                rect.setHeight(value);
        }
        return rect;
    }

    // The window that has the keyboard.
    QString focusedWindow() const
    {
        const auto id = xdotool({QStringLiteral("getwindowfocus")});
        return id ? QString::fromLatin1(id->trimmed()) : QString();
    }

private:
    static constexpr int kTrayWidth = 200;
    static constexpr int kTrayHeight = 32;

    // The script's output, or nothing when it failed.
    std::optional<QByteArray> runScript(const QStringList& args) const
    {
        return run(QStringLiteral("bash"), QStringList{QStringLiteral(KVX_XVFB_TRAY_SCRIPT)} + args, 60000);
    }

    // A program's output on this display, or nothing when it failed or
    // did not finish in time.
    std::optional<QByteArray> run(const QString& program, const QStringList& args, int timeoutMs) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, args);
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        return process.readAllStandardOutput();
    }

    QTemporaryDir m_folder;
    QString m_display;
    QString m_error;
};
