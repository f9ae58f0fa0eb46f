/*
 * Keeps a list of fixed-size images in step with a collection, redoing as little as it can.
 * AssignFrom keeps the leading images whose source cache keys still match and drops the rest. It
 * fits only the new images, reusing one already fitted from the same source key. Fit centres each
 * image at the list's size.
 */
#include "platform/vcl/PngImageList.h"

#include <QPainter>

namespace lurvika {

void TPngImageList::AssignFrom(const TPngImageCollection& collection) {
    const std::vector<QImage>& images = collection.Images();
    // For example, a list made from [A,B,C] then given [A,B,D,E] keeps 2, drops C, and fits D and
    // E.
    std::size_t same = 0;
    while (same < images.size() && same < FSources.size() &&
           FSources[same] == images[same].cacheKey())
        ++same;
    if (same < FImages.size()) {
        FImages.resize(same);
        FSources.resize(same);
        // The map is rebuilt from the kept images so no entry points past the end.
        FFitted.clear();
        for (std::size_t i = 0; i < same; ++i)
            FFitted.emplace(FSources[i], i);
    }
    for (std::size_t i = same; i < images.size(); ++i) {
        const qint64 key = images[i].cacheKey();
        const auto fitted = FFitted.find(key);
        FImages.push_back(fitted != FFitted.end() ? FImages[fitted->second] : Fit(images[i]));
        FFitted.emplace(key, FImages.size() - 1);
        FSources.push_back(key);
    }
}

QImage TPngImageList::Fit(const QImage& image) const {
    if (image.width() == FWidth && image.height() == FHeight)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage fitted(FWidth, FHeight, QImage::Format_ARGB32_Premultiplied);
    fitted.fill(Qt::transparent);
    if (image.isNull())
        return fitted;
    const QImage scaled =
        image.scaled(FWidth, FHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&fitted);
    // A 40×20 image in a 32×32 list scales to 32×16 and is drawn at y 8.
    painter.drawImage((FWidth - scaled.width()) / 2, (FHeight - scaled.height()) / 2, scaled);
    return fitted;
}

} // namespace lurvika
