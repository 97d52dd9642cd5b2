#pragma once

#include <QString>
#include <QtGlobal>

// Without a sound server (PulseAudio, or PipeWire's stand-in for it) every
// start printed Qt's "pa_context_connect() failed". The program says it
// once in words of its own instead, and not again on later starts: a marker
// in the cache folder remembers that it was said.
class SoundServerNotice {
public:
    // marker: the file whose presence means the user has been told.
    explicit SoundServerNotice(QString marker);
    ~SoundServerNotice();
    SoundServerNotice(const SoundServerNotice&) = delete;
    SoundServerNotice& operator=(const SoundServerNotice&) = delete;

    static QString text();

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static inline SoundServerNotice* s_current = nullptr;

    QString m_marker;
    QtMessageHandler m_previous = nullptr;
};
