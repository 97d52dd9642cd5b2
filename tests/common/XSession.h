#pragma once

// An X display of its own for whole-program tests: Xvfb on a free display
// number with trayer as the notification area at the top right, and when
// asked a window manager (openbox) with a task bar (tint2) at the bottom,
// all started and stopped by tools/xvfb-tray.sh (KVX_XVFB_TRAY_SCRIPT);
// xdotool works the windows as a user would, xprop reads what the window
// manager knows of them.
#include <QByteArray>
#include <QImage>
#include <QMargins>
#include <QRegularExpression>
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

    // Xvfb, trayer, xdotool and xwininfo, and for the window manager openbox, tint2
    // and xprop (tools/setup.sh installs them).
    enum class Manager { None, Openbox };
    static bool toolsInstalled(Manager manager = Manager::None)
    {
        QList<const char*> tools{"Xvfb", "trayer", "xdotool", "xwininfo"};
        if (manager == Manager::Openbox)
            tools += {"openbox", "tint2", "xprop"};
        for (const char* tool : tools) {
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
    // openbox and a tint2 task bar along the bottom edge.
    bool startWindowManager() { return runScript({QStringLiteral("wm"), m_folder.path()}).has_value(); }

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

    // A window's place on the screen, frame excluded. Asked of xwininfo:
    // xdotool's getwindowgeometry counts a window manager's frame twice.
    std::optional<QRect> geometry(const QString& window) const
    {
        const auto info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}, 15000);
        if (!info)
            return std::nullopt;
        std::optional<int> left, top, width, height;
        for (const QByteArray& line : info->split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            bool ok = false;
            const int value = line.mid(colon + 1).trimmed().toInt(&ok);
            if (!ok)
                continue;
            if (name == "Absolute upper-left X")
                left = value;
            else if (name == "Absolute upper-left Y")
                top = value;
            else if (name == "Width")
                width = value;
            else if (name == "Height")
                height = value;
        }
        if (!left || !top || !width || !height)
            return std::nullopt;
        return QRect(*left, *top, *width, *height);
    }

    // Whether a window bypasses the window manager, as menus and tool tips
    // do (override-redirect).
    bool isPopup(const QString& window) const
    {
        const auto info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}, 15000);
        return info && info->contains("Override Redirect State: yes");
    }

    // The window that has the keyboard.
    QString focusedWindow() const
    {
        const auto id = xdotool({QStringLiteral("getwindowfocus")});
        return id ? QString::fromLatin1(id->trimmed()) : QString();
    }

    // What the window manager says is the active window, by id as xdotool
    // gives them; empty when none is.
    QString activeWindow() const
    {
        const QStringList ids = windowIds(xprop({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
        return ids.isEmpty() || ids.first() == QLatin1String("0") ? QString() : ids.first();
    }

    // The windows the window manager manages, oldest first.
    QStringList clientList() const
    {
        return windowIds(xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")}));
    }

    // The names of the atoms in one of a window's properties
    // (_NET_WM_STATE, _NET_WM_WINDOW_TYPE...).
    QStringList atoms(const QString& window, const QString& property) const
    {
        const QString text = xprop({QStringLiteral("-id"), window, property});
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals < 0)
            return {};
        QStringList names;
        for (const QString& name : text.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            names.append(name.trimmed());
        return names;
    }

    // The numbers of one of a window's (or, with "-root", the screen's)
    // CARDINAL properties.
    QList<int> numbers(const QString& window, const QString& property) const
    {
        const QString text = window == QLatin1String("-root") ? xprop({window, property})
                                                              : xprop({QStringLiteral("-id"), window, property});
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        QList<int> values;
        if (equals < 0)
            return values;
        for (const QString& value : text.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            values.append(value.trimmed().toInt());
        return values;
    }

    // The first picture of a window's icon (_NET_WM_ICON: width, height,
    // then ARGB pixels by rows), or a null image when it has none.
    QImage icon(const QString& window) const
    {
        const QString text = xprop({QStringLiteral("-id"), window, QStringLiteral("-f"), QStringLiteral("_NET_WM_ICON"),
            QStringLiteral("32c"), QStringLiteral(" = $0+\n"), QStringLiteral("_NET_WM_ICON")});
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals < 0)
            return {};
        const QStringList values = text.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        const int width = values.value(0).trimmed().toInt();
        const int height = values.value(1).trimmed().toInt();
        if (width <= 0 || height <= 0 || values.size() < 2 + width * height)
            return {};
        QImage image(width, height, QImage::Format_ARGB32);
        for (int i = 0; i < width * height; ++i)
            image.setPixel(i % width, i / width, values[2 + i].trimmed().toUInt());
        return image;
    }

    // A window's place with the frame the window manager drew around it.
    std::optional<QRect> frameGeometry(const QString& window) const
    {
        const auto inner = geometry(window);
        const QList<int> extents = numbers(window, QStringLiteral("_NET_FRAME_EXTENTS")); // left, right, top, bottom
        if (!inner || extents.size() != 4)
            return inner;
        return inner->marginsAdded(QMargins(extents[0], extents[2], extents[1], extents[3]));
    }

    // The part of the screen that panels leave to windows.
    QRect workArea() const
    {
        const QList<int> area = numbers(QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA"));
        return area.size() >= 4 ? QRect(area[0], area[1], area[2], area[3]) : QRect();
    }

private:
    QString xprop(const QStringList& args) const
    {
        const auto text = run(QStringLiteral("xprop"), args, 15000);
        return text ? QString::fromLatin1(*text) : QString();
    }

    // Window ids in xprop's output ("window id # 0x..."), in decimal as
    // xdotool writes them.
    static QStringList windowIds(const QString& text)
    {
        QStringList ids;
        static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
        for (const QRegularExpressionMatch& match : hex.globalMatch(text))
            ids.append(QString::number(match.captured().mid(2).toULongLong(nullptr, 16)));
        return ids;
    }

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
