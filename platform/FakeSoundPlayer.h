#pragma once

#include "platform/SoundPlayer.h"

#include <QList>
#include <QString>
#include <QStringList>

// Records what would have been played, for tests of the code that decides
// which sound plays when. The calls keep their order.
class FakeSoundPlayer final : public SoundPlayer {
public:
    enum class Kind { Async, Sync, Stop };

    struct Call {
        Kind kind;
        QString file;
        bool operator==(const Call&) const = default;
    };

    bool playAsync(const QString& file) override { return record(Kind::Async, file); }
    bool playSync(const QString& file) override { return record(Kind::Sync, file); }
    void stop() override { m_calls.append({Kind::Stop, QString()}); }

    // What play calls answer: by default a sound is heard unless the path
    // is empty, as with the real player and a readable file.
    void setAudible(bool audible) { m_audible = audible; }

    const QList<Call>& calls() const { return m_calls; }
    // The files of the play calls alone, in order.
    QStringList playedFiles() const
    {
        QStringList files;
        for (const Call& call : m_calls) {
            if (call.kind != Kind::Stop)
                files.append(call.file);
        }
        return files;
    }
    void clear() { m_calls.clear(); }

private:
    bool record(Kind kind, const QString& file)
    {
        m_calls.append({kind, file});
        return m_audible && !file.isEmpty();
    }

    QList<Call> m_calls;
    bool m_audible = true;
};
