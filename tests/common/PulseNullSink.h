#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <QtEndian>

#include <cmath>
#include <memory>

// A PulseAudio server of the test's own with one null sink, whose monitor
// the test records: what a program plays to it really arrives as samples.
// The server runs with its own home and runtime folders and takes clients
// on its socket without a cookie, so a program started with server() as
// PULSE_SERVER plays to it whatever its own home is.
class PulseNullSink {
public:
    static constexpr int kRate = 8000; // recorded as 16-bit mono

    PulseNullSink()
    {
        const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        m_parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
        if (pulseaudio.isEmpty() || m_parec.isEmpty()) {
            m_error = QStringLiteral("pulseaudio or parec is missing (tools/setup.sh installs them)");
            return;
        }
        const QString home = m_dir.path() + QStringLiteral("/home");
        const QString run = m_dir.path() + QStringLiteral("/run");
        QDir().mkpath(home);
        QDir().mkpath(run);
        QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_socket = run + QStringLiteral("/pulse/native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        env.remove(QStringLiteral("PULSE_SERVER"));
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(pulseaudio,
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--load=module-null-sink sink_name=nul"),
                QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1")});
        for (int i = 0; i < 200 && !QFileInfo::exists(m_socket); ++i) {
            if (m_server.waitForFinished(50)) {
                m_error = QStringLiteral("pulseaudio ended: ") + QString::fromLocal8Bit(m_server.readAll());
                return;
            }
        }
        if (!QFileInfo::exists(m_socket))
            m_error = QStringLiteral("pulseaudio made no socket in 10 s");
    }

    ~PulseNullSink()
    {
        stopRecording();
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    PulseNullSink(const PulseNullSink&) = delete;
    PulseNullSink& operator=(const PulseNullSink&) = delete;

    bool isRunning() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // For PULSE_SERVER.
    QString server() const { return QStringLiteral("unix:") + m_socket; }

    bool startRecording()
    {
        m_recorder = std::make_unique<QProcess>();
        m_recorder->start(m_parec,
            {QStringLiteral("--server=") + server(), QStringLiteral("--device=nul.monitor"),
                QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--channels=1"),
                QStringLiteral("--latency-msec=20")});
        return m_recorder->waitForStarted(5000);
    }

    // Everything recorded so far; the event loop or a wait must have run
    // meanwhile for it to be read.
    QVector<qint16> samples()
    {
        if (m_recorder)
            m_recording += m_recorder->readAllStandardOutput();
        QVector<qint16> out(m_recording.size() / 2);
        for (int i = 0; i < out.size(); ++i)
            out[i] = qFromLittleEndian<qint16>(m_recording.constData() + 2 * i);
        return out;
    }

    void stopRecording()
    {
        if (!m_recorder)
            return;
        m_recorder->terminate();
        m_recorder->waitForFinished(5000);
        m_recording += m_recorder->readAllStandardOutput();
        m_recorder.reset();
    }

    // A stretch of sound in a recording.
    struct Sounded {
        double startS;
        double lengthS;
        double hz; // from its zero crossings
    };

    // The stretches whose 10 ms windows are loud (RMS above a whisper),
    // gaps under 50 ms bridged.
    static QVector<Sounded> soundedStretches(const QVector<qint16>& s)
    {
        constexpr int window = kRate / 100;
        QVector<Sounded> found;
        int start = -1;
        int lastLoud = -1;
        const auto close = [&] {
            const int from = start * window;
            const int to = (lastLoud + 1) * window;
            int crossings = 0;
            for (int i = from + 1; i < to; ++i)
                crossings += (s[i - 1] < 0) != (s[i] < 0);
            const double length = double(to - from) / kRate;
            found.append({double(from) / kRate, length, crossings / 2.0 / length});
            start = -1;
        };
        for (int w = 0; (w + 1) * window <= s.size(); ++w) {
            double sum = 0;
            for (int i = w * window; i < (w + 1) * window; ++i)
                sum += double(s[i]) * s[i];
            const bool loud = std::sqrt(sum / window) > 300;
            if (loud) {
                if (start < 0)
                    start = w;
                lastLoud = w;
            } else if (start >= 0 && w - lastLoud > 5) {
                close();
            }
        }
        if (start >= 0)
            close();
        return found;
    }

private:
    QTemporaryDir m_dir;
    QString m_parec;
    QString m_socket;
    QString m_error;
    QProcess m_server;
    std::unique_ptr<QProcess> m_recorder;
    QByteArray m_recording;
};
