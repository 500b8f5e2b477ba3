/*
 * Shrinks an 8-bit picture by area averaging, rows first, then columns. For each output row or
 * column, buildTaps records the source pixel where its window starts and a fixed number of
 * weights. Each weight is the share of one source pixel that the output covers, in 256ths. The
 * reduce method blends the weighted source rows into one 16-bit row, and reduceAcross then blends
 * that row's pixels into the output row. The tap tables are cached in m_rows and m_columns and are
 * rebuilt only when the source size, extent or target size changes.
 */
#include "imaging/area_reducer.h"

#include <algorithm>
#include <cmath>

namespace quillaby::imaging {
namespace {

constexpr int kOne = 256;  // the weights' fixed point: a whole source pixel

// Taps > 0: that many taps, known to the compiler, which unrolls the loops; 0: `taps` of them.
template <int Channels, int Taps>
void reduceAcross(const uint16_t* row, const int* first, const uint16_t* weights, int taps, uint8_t* out,
                  int dstWidth) {
    if constexpr (Taps > 0) taps = Taps;
    for (int x = 0; x < dstWidth; ++x) {
        const uint16_t* w = weights + static_cast<size_t>(x) * taps;
        const uint16_t* in = row + static_cast<size_t>(first[x]) * Channels;
        uint32_t sum[Channels] = {};
        for (int k = 0; k < taps; ++k)
            for (int c = 0; c < Channels; ++c) sum[c] += uint32_t(w[k]) * in[Channels * k + c];
        // Both passes weigh in 256ths, so each sum is scaled by 65536; adding half of that and
        // shifting by 16 rounds to nearest.
        for (int c = 0; c < Channels; ++c)
            out[Channels * x + c] = static_cast<uint8_t>((sum[c] + 32768) >> 16);
    }
}

}  // namespace

void AreaReducer::buildTaps(Taps& taps, int srcSize, double extent, int dstSize) {
    // Same sizes as the last call: the cached table is reused.
    if (taps.srcSize == srcSize && taps.extent == extent && taps.dstSize == dstSize) return;
    taps.srcSize = srcSize;
    taps.extent = extent;
    taps.dstSize = dstSize;
    const double scale = extent / dstSize;
    // Example: 1000 source pixels into 160 gives scale 6.25; a span starting mid-pixel, such as
    // 0.9 to 7.15, touches ceil(6.25) + 1 = 8 pixels.
    const int width = std::min(srcSize, static_cast<int>(std::ceil(scale)) + 1);
    taps.width = width;
    taps.first.assign(dstSize, 0);
    taps.weights.assign(static_cast<size_t>(dstSize) * width, 0);
    for (int d = 0; d < dstSize; ++d) {
        const double lo = d * scale;
        const double hi = std::min<double>(srcSize, (d + 1) * scale);
        const int from = std::min(srcSize - 1, static_cast<int>(lo));
        // The window is pulled back so all width taps lie inside the source. Example: with scale
        // 6.25 the last output pixel has lo 993.75, from 993 and first 992, so tap 0 gets no
        // overlap and stays zero.
        const int first = std::clamp(from, 0, srcSize - width);
        uint16_t* w = taps.weights.data() + static_cast<size_t>(d) * width;
        int sum = 0;
        int largest = 0;
        for (int k = 0; k < width; ++k) {
            const int i = first + k;
            const double overlap = std::min<double>(i + 1, hi) - std::max<double>(i, lo);
            if (overlap <= 0) continue;
            // Example: a whole source pixel at scale 6.25 weighs lround(256 / 6.25) = 41.
            w[k] = static_cast<uint16_t>(std::lround(overlap / scale * kOne));
            sum += w[k];
            if (w[k] > w[largest]) largest = k;
        }
        // Rounding may leave the sum a step off; the largest share takes the difference, so a
        // flat area stays exactly its colour.
        w[largest] = static_cast<uint16_t>(w[largest] + kOne - sum);
        taps.first[d] = first;
    }
}

void AreaReducer::reduce(const uint8_t* src, int srcWidth, int srcHeight, size_t stride, int channels,
                         double extentX, double extentY, uint8_t* dst, PixelSize target) {
    // When an extent is less than the source size, the pixels past it get no weight.
    buildTaps(m_rows, srcHeight, extentY, target.height);
    buildTaps(m_columns, srcWidth, extentX, target.width);
    const size_t rowValues = static_cast<size_t>(srcWidth) * channels;
    m_row.resize(rowValues);
    uint16_t* row = m_row.data();
    for (int y = 0; y < target.height; ++y) {
        // Down the columns, in 16 bits: 255 x 256 fits, and the loop vectorises.
        const uint16_t* w = m_rows.weights.data() + static_cast<size_t>(y) * m_rows.width;
        const uint8_t* source = src + static_cast<size_t>(m_rows.first[y]) * stride;
        std::fill(row, row + rowValues, 0);
        for (int k = 0; k < m_rows.width; ++k) {
            const uint16_t weight = w[k];
            // Zero taps, such as those before the span, add nothing and are skipped.
            if (weight == 0) continue;
            const uint8_t* line = source + static_cast<size_t>(k) * stride;
            for (size_t x = 0; x < rowValues; ++x) row[x] = static_cast<uint16_t>(row[x] + weight * line[x]);
        }
        // Output rows are packed: target.width pixels of channels bytes each, with no padding.
        uint8_t* out = dst + static_cast<size_t>(y) * target.width * channels;
        const int* first = m_columns.first.data();
        const uint16_t* weights = m_columns.weights.data();
        const int taps = m_columns.width;
        // A web copy is a reduction of less than two: three taps.
        if (channels == 3 && taps == 3)
            reduceAcross<3, 3>(row, first, weights, taps, out, target.width);
        else if (channels == 3)
            reduceAcross<3, 0>(row, first, weights, taps, out, target.width);
        else
            reduceAcross<4, 0>(row, first, weights, taps, out, target.width);
    }
}

}  // namespace quillaby::imaging
