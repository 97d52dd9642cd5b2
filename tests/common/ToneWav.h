#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cmath>
#include <numbers>

// A real sound file for the tests: a sine tone of hz for ms milliseconds,
// 16-bit mono PCM at 22050 Hz in a RIFF/WAVE container.
inline QByteArray toneWav(double hz, int ms)
{
    const int rate = 22050;
    const int frames = rate * ms / 1000;
    QByteArray data(frames * 2, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * std::numbers::pi * hz * i / rate)), data.data() + 2 * i);
    const auto le32 = [](quint32 v) {
        QByteArray b(4, Qt::Uninitialized);
        qToLittleEndian<quint32>(v, b.data());
        return b;
    };
    const auto le16 = [](quint16 v) {
        QByteArray b(2, Qt::Uninitialized);
        qToLittleEndian<quint16>(v, b.data());
        return b;
    };
    const QByteArray fmt = le16(1) + le16(1) + le32(rate) + le32(rate * 2) + le16(2) + le16(16);
    return "RIFF" + le32(quint32(4 + 8 + fmt.size() + 8 + data.size())) + "WAVE" + "fmt " + le32(16) + fmt
        + "data" + le32(quint32(data.size())) + data;
}
