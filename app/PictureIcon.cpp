#include "app/PictureIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <vector>

namespace {

class PictureIconEngine final : public QIconEngine {
public:
    explicit PictureIconEngine(QList<PictureIcon::Picture> pictures)
        : m_pictures(std::move(pictures))
        , m_read(m_pictures.size())
    {
        std::sort(m_pictures.begin(), m_pictures.end(),
            [](const PictureIcon::Picture& a, const PictureIcon::Picture& b) { return a.size < b.size; });
    }

    QIconEngine* clone() const override { return new PictureIconEngine(*this); }
    QString key() const override { return QStringLiteral("PictureIconEngine"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const PictureIcon::Picture& picture : m_pictures)
            sizes.append(QSize(picture.size, picture.size));
        return sizes;
    }

    // As the pictures Qt keeps itself: a larger picture is scaled down to
    // fit, a smaller one is never scaled up.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const qsizetype best = bestFor(size);
        if (best < 0)
            return {};
        const int side = std::min({m_pictures[best].size, size.width(), size.height()});
        return QSize(side, side);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const qsizetype best = bestFor(size);
        if (best < 0)
            return {};
        QPixmap picture = read(best);
        const QSize actual = actualSize(size, mode, state);
        if (!picture.isNull() && picture.size() != actual)
            picture = picture.scaled(actual, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        return picture;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        picture.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, picture);
    }

private:
    // The smallest picture that covers the size asked for, else the largest.
    qsizetype bestFor(const QSize& size) const
    {
        if (m_pictures.isEmpty())
            return -1;
        const int wanted = std::max(size.width(), size.height());
        for (qsizetype i = 0; i < m_pictures.size(); ++i) {
            if (m_pictures[i].size >= wanted)
                return i;
        }
        return m_pictures.size() - 1;
    }

    QPixmap read(qsizetype i)
    {
        QPixmap& picture = m_read[size_t(i)];
        if (picture.isNull()) {
            QImageReader reader(m_pictures[i].file, m_pictures[i].format);
            // Else every image plugin is loaded to be asked about the format.
            reader.setAutoDetectImageFormat(false);
            picture = QPixmap::fromImage(reader.read());
        }
        return picture;
    }

    QList<PictureIcon::Picture> m_pictures;
    std::vector<QPixmap> m_read;
};

} // namespace

QIcon PictureIcon::make(const QList<Picture>& pictures)
{
    return QIcon(new PictureIconEngine(pictures));
}

QList<PictureIcon::Picture> PictureIcon::sizesIn(const QString& folder, std::initializer_list<int> sizes)
{
    QList<Picture> pictures;
    for (const int size : sizes)
        pictures.append({size, QStringLiteral("%1/%2.png").arg(folder).arg(size), QByteArrayLiteral("png")});
    return pictures;
}
