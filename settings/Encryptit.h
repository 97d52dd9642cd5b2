#pragma once

#include <QByteArray>
#include <QtGlobal>

// Scrambling of the stored mail password. Each byte is XORed with the high
// byte of a running 16-bit value that advances with every scrambled byte, so
// the same password looks different at every position. It keeps the
// password from being read at a glance; it is not encryption.
//
// These three numbers fix the stored form: a password saved with other
// values does not unscramble.
inline constexpr quint16 PasswordKey = 0x4B56;
inline constexpr quint16 ScrambleMultiplier = 40693;
inline constexpr quint16 ScrambleAddend = 24571;

QByteArray Encrypt(const QByteArray& text, quint16 key);
QByteArray Decrypt(const QByteArray& text, quint16 key);
