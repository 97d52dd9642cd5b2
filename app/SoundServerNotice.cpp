/*
 * Installs a Qt message handler for the object's lifetime that swallows the sound server's
 * connection failure. The first time only, it prints the program's own notice and leaves a marker
 * file. Every other message goes on to the handler it replaced, or to standard error when there
 * was none.
 */
#include "app/SoundServerNotice.h"

#include "platform/SafeFile.h"

#include <QFileInfo>

#include <cstdio>

SoundServerNotice::SoundServerNotice(QString marker)
    : m_marker(std::move(marker))
{
    s_current = this;
    m_previous = qInstallMessageHandler(&SoundServerNotice::handle);
}

SoundServerNotice::~SoundServerNotice()
{
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
}

QString SoundServerNotice::text()
{
    return QStringLiteral("Kalvex!: no sound server (PulseAudio or PipeWire) answers; chimes and event sounds "
                          "stay silent. This is said once.");
}

void SoundServerNotice::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    SoundServerNotice* self = s_current;
    if (self && message.startsWith(QLatin1String("PulseAudioService: pa_context_connect() failed"))) {
        // An empty marker silences the message without ever printing the notice; an existing
        // marker means it was printed on an earlier start.
        if (!self->m_marker.isEmpty() && !QFileInfo::exists(self->m_marker)) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(text()));
            // A marker that cannot be written means the notice comes again
            // next time, which is better than never.
            SafeFile::makePrivateFolders(QFileInfo(self->m_marker).absolutePath());
            SafeFile::write(self->m_marker, "no sound server\n");
        }
        return;
    }
    if (self && self->m_previous)
        self->m_previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}
