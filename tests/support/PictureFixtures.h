#pragma once

// Picture files made byte by byte, for the formats that Qt cannot write:
// metafiles, animated GIFs and animated cursors.

#include "support/TempDir.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fixtures {

// Writes `bytes` as the file `name` in `dir`.
inline void WriteBytes(const TempDir& dir, const std::string& name, const QByteArray& bytes) {
    QFile file(QString::fromStdString(dir.File(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline void Put16(QByteArray& out, std::uint16_t v) {
    out.append(char(v & 0xFF)).append(char(v >> 8));
}
inline void Put32(QByteArray& out, std::uint32_t v) {
    Put16(out, std::uint16_t(v & 0xFFFF));
    Put16(out, std::uint16_t(v >> 16));
}
inline std::uint32_t ColorRef(QColor c) {
    return c.red() | c.green() << 8 | c.blue() << 16;
}

// A placeable WMF of `width` x `height` units at `inch` units per inch,
// filled white, with a rectangle `box` (left, top, right, bottom) in `color`.
inline QByteArray MakeWmf(int width, int height, int inch, QRect box, QColor color) {
    QByteArray records;
    const auto record = [&records](std::uint16_t function, std::vector<std::uint16_t> params) {
        Put32(records, std::uint32_t(3 + params.size()));
        Put16(records, function);
        for (std::uint16_t p : params)
            Put16(records, p);
    };
    const auto brush = [&](QColor c) {
        const std::uint32_t ref = ColorRef(c);
        record(0x02FC, {0, std::uint16_t(ref & 0xFFFF), std::uint16_t(ref >> 16), 0});
    };
    record(0x020B, {0, 0});                                        // SETWINDOWORG
    record(0x020C, {std::uint16_t(height), std::uint16_t(width)}); // SETWINDOWEXT
    record(0x02FA, {5, 0, 0, 0, 0});                               // CREATEPENINDIRECT, null pen
    record(0x012D, {0});                                           // SELECTOBJECT pen
    brush(Qt::white);                                              // object 1
    record(0x012D, {1});
    record(0x041B, {std::uint16_t(height), std::uint16_t(width), 0, 0}); // RECTANGLE
    brush(color);                                                        // object 2
    record(0x012D, {2});
    record(0x041B, {std::uint16_t(box.bottom()), std::uint16_t(box.right()),
                    std::uint16_t(box.top()), std::uint16_t(box.left())});
    record(0x0000, {}); // EOF

    QByteArray header;
    Put16(header, 1); // in memory
    Put16(header, 9); // header words
    Put16(header, 0x0300);
    Put32(header, std::uint32_t((18 + records.size()) / 2));
    Put16(header, 3); // objects
    Put32(header, 7); // largest record, in words
    Put16(header, 0);

    QByteArray placeable;
    Put32(placeable, 0x9AC6CDD7);
    Put16(placeable, 0);
    Put16(placeable, 0);
    Put16(placeable, 0);
    Put16(placeable, std::uint16_t(width));
    Put16(placeable, std::uint16_t(height));
    Put16(placeable, std::uint16_t(inch));
    Put32(placeable, 0);
    std::uint16_t checksum = 0;
    for (int i = 0; i < 20; i += 2)
        checksum ^= std::uint16_t(std::uint8_t(placeable[i]) | std::uint8_t(placeable[i + 1]) << 8);
    Put16(placeable, checksum);
    return placeable + header + records;
}

// An EMF whose frame is `width` x `height` pixels at 96 dpi, filled white,
// with a rectangle `box` in `color`.
inline QByteArray MakeEmf(int width, int height, QRect box, QColor color) {
    QByteArray records;
    int count = 0;
    const auto record = [&](std::uint32_t type, std::vector<std::uint32_t> params) {
        Put32(records, type);
        Put32(records, std::uint32_t(8 + 4 * params.size()));
        for (std::uint32_t p : params)
            Put32(records, p);
        ++count;
    };
    record(39, {1, 0, ColorRef(Qt::white), 0});                      // CREATEBRUSHINDIRECT 1
    record(37, {1});                                                 // SELECTOBJECT
    record(37, {0x80000008});                                        // SELECTOBJECT NULL_PEN
    record(43, {0, 0, std::uint32_t(width), std::uint32_t(height)}); // RECTANGLE
    record(39, {2, 0, ColorRef(color), 0});                          // CREATEBRUSHINDIRECT 2
    record(37, {2});
    record(43, {std::uint32_t(box.left()), std::uint32_t(box.top()), std::uint32_t(box.right()),
                std::uint32_t(box.bottom())});
    record(14, {0, 16, 20}); // EOF
    ++count;                 // the header

    QByteArray header;
    Put32(header, 1);
    Put32(header, 88);
    for (int v : {0, 0, width - 1, height - 1}) // bounds, pixels
        Put32(header, std::uint32_t(v));
    for (int v : {0, 0, width * 2540 / 96, height * 2540 / 96}) // frame, 0.01 mm
        Put32(header, std::uint32_t(v));
    Put32(header, 0x464D4520); // " EMF"
    Put32(header, 0x10000);
    Put32(header, std::uint32_t(88 + records.size()));
    Put32(header, std::uint32_t(count));
    Put16(header, 3); // handles
    Put16(header, 0);
    Put32(header, 0); // no description
    Put32(header, 0);
    Put32(header, 0);    // no palette
    Put32(header, 1920); // reference device, pixels
    Put32(header, 1080);
    Put32(header, 508); // and millimetres (96 dpi)
    Put32(header, 286);
    return header + records;
}

// A GIF89a of frames of one colour each, with their delays in hundredths of
// a second, looping for ever; each frame covers `frame` (default: the whole
// canvas). The picture data is written without compression: a clear code
// before every two pixels keeps codes 3 bits wide.
inline QByteArray MakeGif(int width, int height, const std::vector<QColor>& frames,
                          const std::vector<int>& delays, QSize frame = QSize()) {
    if (!frame.isValid())
        frame = QSize(width, height);
    QByteArray out("GIF89a");
    Put16(out, std::uint16_t(width));
    Put16(out, std::uint16_t(height));
    out.append(char(0xF1)).append(char(0)).append(char(0)); // global table of 4 colours
    for (int i = 0; i < 4; ++i) {
        const QColor c = i < int(frames.size()) ? frames[i] : QColor(Qt::black);
        out.append(char(c.red())).append(char(c.green())).append(char(c.blue()));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop for ever
    for (std::size_t f = 0; f < frames.size(); ++f) {
        out.append("\x21\xF9\x04\x00", 4); // graphic control: no transparency
        Put16(out, std::uint16_t(delays[f]));
        out.append(char(0)).append(char(0));
        out.append(char(0x2C));
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, std::uint16_t(frame.width()));
        Put16(out, std::uint16_t(frame.height()));
        out.append(char(0));
        out.append(char(2)); // minimum code size
        std::vector<int> codes;
        for (int p = 0; p < frame.width() * frame.height(); ++p) {
            if (p % 2 == 0)
                codes.push_back(4); // clear
            codes.push_back(int(f));
        }
        codes.push_back(5); // end of information
        QByteArray data;
        std::uint32_t bits = 0;
        int nbits = 0;
        for (int code : codes) {
            bits |= std::uint32_t(code) << nbits;
            nbits += 3;
            while (nbits >= 8) {
                data.append(char(bits & 0xFF));
                bits >>= 8;
                nbits -= 8;
            }
        }
        if (nbits > 0)
            data.append(char(bits & 0xFF));
        for (int i = 0; i < data.size(); i += 255) {
            const QByteArray block = data.mid(i, 255);
            out.append(char(block.size())).append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

inline QByteArray IconBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "ICO");
    return bytes;
}

inline void Chunk(QByteArray& out, const char* id, const QByteArray& data) {
    out.append(id, 4);
    Put32(out, std::uint32_t(data.size()));
    out.append(data);
    if (data.size() % 2)
        out.append(char(0));
}

// An animated cursor of icon frames of one colour each, shown in `sequence`
// (empty: in order) at `rate` jiffies (1/60 s) a step.
inline QByteArray MakeAni(int size, const std::vector<QColor>& frames, int rate,
                          const std::vector<std::uint32_t>& sequence = {}) {
    const std::uint32_t steps =
        sequence.empty() ? std::uint32_t(frames.size()) : std::uint32_t(sequence.size());
    QByteArray anih;
    for (std::uint32_t v :
         {36u, std::uint32_t(frames.size()), steps, std::uint32_t(size), std::uint32_t(size), 32u,
          1u, std::uint32_t(rate), sequence.empty() ? 1u : 3u})
        Put32(anih, v);
    QByteArray list("fram");
    for (const QColor& c : frames) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(c);
        Chunk(list, "icon", IconBytes(image));
    }
    QByteArray body("ACON");
    Chunk(body, "anih", anih);
    if (!sequence.empty()) {
        QByteArray seq;
        for (std::uint32_t s : sequence)
            Put32(seq, s);
        Chunk(body, "seq ", seq);
    }
    Chunk(body, "LIST", list);
    QByteArray out("RIFF");
    Put32(out, std::uint32_t(body.size()));
    return out + body;
}

} // namespace fixtures
