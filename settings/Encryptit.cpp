#include "settings/Encryptit.h"

namespace {

QByteArray scramble(const QByteArray& text, quint16 key, bool encrypting)
{
    QByteArray out(text.size(), '\0');
    quint16 running = key;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto in = static_cast<quint8>(text[i]);
        const auto result = static_cast<quint8>(in ^ (running >> 8));
        out[i] = static_cast<char>(result);
        // Both directions advance on the scrambled byte, so Decrypt follows
        // the same sequence as the Encrypt that made its input.
        const quint32 scrambled = encrypting ? result : in;
        running = static_cast<quint16>((scrambled + running) * quint32(ScrambleMultiplier) + ScrambleAddend);
    }
    return out;
}

} // namespace

QByteArray Encrypt(const QByteArray& text, quint16 key)
{
    return scramble(text, key, true);
}

QByteArray Decrypt(const QByteArray& text, quint16 key)
{
    return scramble(text, key, false);
}
