/*
 * Reduces a picture to an indexed image by median cut. Every pixel is counted by its opaque RGB
 * colour, and the box with the largest pixel-weighted channel width is split at its pixel median
 * along that channel. This repeats until there are `colours` boxes or each box holds one colour.
 * Each box's weighted average becomes a palette entry, and each pixel then takes the entry nearest
 * to it, with the choice cached per colour.
 */
#include "Palette.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace halvik {

namespace {

// One distinct colour and the number of pixels that have it.
struct Entry {
    std::array<int, 3> rgb;
    std::int64_t count;
};

using Box = std::vector<Entry>;

// The channel a box is widest in, and that width weighted by its pixels, so
// the split goes where most of the picture is.
std::pair<int, std::int64_t> Widest(const Box& box)
{
    std::int64_t pixels = 0;
    std::array<int, 3> low{255, 255, 255};
    std::array<int, 3> high{0, 0, 0};
    for (const Entry& e : box) {
        pixels += e.count;
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], e.rgb[c]);
            high[c] = std::max(high[c], e.rgb[c]);
        }
    }
    int channel = 0;
    for (int c = 1; c < 3; ++c)
        if (high[c] - low[c] > high[channel] - low[channel])
            channel = c;
    // Weighting by pixels means a wide box of a few pixels can lose to a narrower box that covers
    // much of the picture.
    return {channel, std::int64_t(high[channel] - low[channel]) * pixels};
}

QRgb Average(const Box& box)
{
    std::array<std::int64_t, 3> sum{};
    std::int64_t pixels = 0;
    for (const Entry& e : box) {
        for (int c = 0; c < 3; ++c)
            sum[c] += std::int64_t(e.rgb[c]) * e.count;
        pixels += e.count;
    }
    // Adding half the pixel count rounds to nearest: counts of one each at 10 and 11 give (21 + 1)
    // / 2 = 11.
    return qRgb(int((sum[0] + pixels / 2) / pixels), int((sum[1] + pixels / 2) / pixels),
                int((sum[2] + pixels / 2) / pixels));
}

} // namespace

QImage ToPalette(const QImage& picture, int colours)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, std::int64_t> histogram;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++histogram[line[x] | 0xFF000000u];
    }

    std::vector<Box> boxes(1);
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it)
        boxes[0].push_back({{qRed(it.key()), qGreen(it.key()), qBlue(it.key())}, it.value()});
    // The hash's order is not fixed; the palette must be.
    std::sort(boxes[0].begin(), boxes[0].end(), [](const Entry& a, const Entry& b) { return a.rgb < b.rgb; });

    while (int(boxes.size()) < colours) {
        std::size_t chosen = boxes.size();
        std::pair<int, std::int64_t> widest{0, 0};
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // A box of one colour cannot be split, so it is never chosen.
            if (boxes[i].size() < 2)
                continue;
            const auto w = Widest(boxes[i]);
            if (w.second > widest.second) {
                widest = w;
                chosen = i;
            }
        }
        if (chosen == boxes.size())
            break; // every colour has a box of its own
        Box& box = boxes[chosen];
        const int channel = widest.first;
        // A stable sort keeps the earlier RGB order among equal values, so the cut, and with it
        // the palette, is the same on every run.
        std::stable_sort(box.begin(), box.end(),
                         [channel](const Entry& a, const Entry& b) { return a.rgb[channel] < b.rgb[channel]; });
        std::int64_t pixels = 0;
        for (const Entry& e : box)
            pixels += e.count;
        std::int64_t seen = 0;
        std::size_t cut = 1;
        // The cut always lies between 1 and size - 1, so neither half is ever empty. With counts
        // 1, 1, 8 (10 pixels), cut 1 gives 2 * 1 < 10, and the loop then stops at 2. That leaves
        // {1, 1} and {8}.
        for (; cut < box.size() - 1; ++cut) {
            seen += box[cut - 1].count;
            if (2 * seen >= pixels)
                break;
        }
        Box upper(box.begin() + std::ptrdiff_t(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }

    QList<QRgb> table;
    for (const Box& box : boxes)
        table.push_back(Average(box));

    QHash<QRgb, int> nearest;
    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    indexed.setColorTable(table);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb colour = line[x] | 0xFF000000u;
            auto found = nearest.constFind(colour);
            if (found == nearest.cend()) {
                int best = 0;
                int bestDistance = std::numeric_limits<int>::max();
                for (int i = 0; i < int(table.size()); ++i) {
                    const int dr = qRed(colour) - qRed(table[i]);
                    const int dg = qGreen(colour) - qGreen(table[i]);
                    const int db = qBlue(colour) - qBlue(table[i]);
                    // Green differences weigh most and blue least in this squared distance.
                    const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = i;
                    }
                }
                found = nearest.insert(colour, best);
            }
            out[x] = uchar(*found);
        }
    }
    return indexed;
}

} // namespace halvik
