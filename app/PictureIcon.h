#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>

// An icon of pictures compiled into the program, one file a size, each read
// only when first drawn and with its format named. QIcon::addFile decodes
// every size at once, up to 256 pixels, and for a file without a suffix it
// first loads every image plugin there is to ask which one reads it: both
// at start-up, before the clock is first drawn.
namespace PictureIcon {

struct Picture {
    int size;
    QString file;
    QByteArray format;
};

QIcon make(const QList<Picture>& pictures);

// The program's PNG pictures of these sizes in a resource folder, named by
// size ("16.png").
QList<Picture> sizesIn(const QString& folder, std::initializer_list<int> sizes);

} // namespace PictureIcon
