#pragma once

#include <QImage>
#include <unordered_map>
#include <vector>

namespace lurvika {

// A free-standing collection of PNG images: the master copy of the images
// that labels and links show.
class TPngImageCollection {
public:
    int Count() const { return static_cast<int>(FImages.size()); }
    const QImage& Image(int index) const { return FImages.at(static_cast<std::size_t>(index)); }
    void Add(QImage image) { FImages.push_back(std::move(image)); }
    void Assign(const std::vector<QImage>& images) { FImages = images; }
    const std::vector<QImage>& Images() const { return FImages; }

private:
    std::vector<QImage> FImages;
};

// A list of images of one size. An image of another size is scaled to fit,
// keeping its aspect ratio, and centred.
class TPngImageList {
public:
    TPngImageList(int width, int height) : FWidth(width), FHeight(height) {}

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return static_cast<int>(FImages.size()); }
    const QImage& Image(int index) const { return FImages.at(static_cast<std::size_t>(index)); }
    const std::vector<QImage>& Images() const { return FImages; }

    // Replaces the list's images by copies of the collection's, in its order.
    void AssignFrom(const TPngImageCollection& collection);

private:
    QImage Fit(const QImage& image) const;

    int FWidth;
    int FHeight;
    std::vector<QImage> FImages;
    // The collection image that each list image was made from, so that
    // copying a collection that only grew fits only its new images.
    std::vector<qint64> FSources;
    // The first list image made from each collection image: copies of one
    // image (one picture shown by many items) are fitted once and share it.
    std::unordered_map<qint64, std::size_t> FFitted;
};

} // namespace lurvika
