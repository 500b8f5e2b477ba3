/*
 * Scales 8-bit interleaved pictures with a Lanczos-3 filter in two separable passes. buildTaps
 * turns a source size, covered extent and output size into one first source index and a
 * fixed-width row of normalised weights per output position, and rebuilds only when those three
 * change. resize keeps one such table for rows and one for columns; for each output row it sums
 * the source rows into a float scratch row, and filterAcross then reduces that row to output
 * pixels.
 */
#include "imaging/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillaby::imaging {
namespace {

constexpr double kLobes = 3.0;

double lanczos3(double x) {
    x = std::abs(x);
    // At zero the sinc form is 0/0; its limit there is 1.
    if (x < 1e-9) return 1.0;
    if (x >= kLobes) return 0.0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

}  // namespace

void Resampler::buildTaps(Taps& taps, int srcSize, double extent, int dstSize) {
    // Same three inputs as the last build, compared exactly, reuse the table as it stands.
    if (taps.srcSize == srcSize && taps.extent == extent && taps.dstSize == dstSize) return;
    taps.srcSize = srcSize;
    taps.extent = extent;
    taps.dstSize = dstSize;
    const double scale = extent / dstSize;
    // Reducing widens the filter by the scale, so each output averages every source pixel it
    // covers; enlarging keeps its natural width. Example: 4000 pixels to 400 gives scale 10,
    // support 30 and 61 taps; any enlargement gives support 3 and 7 taps.
    const double filterScale = std::max(1.0, scale);
    const double support = kLobes * filterScale;
    const int width = std::min(srcSize, static_cast<int>(std::ceil(2 * support)) + 1);
    taps.width = width;
    taps.first.assign(dstSize, 0);
    taps.weights.assign(static_cast<size_t>(dstSize) * width, 0.0f);
    std::vector<double> weights(width);
    for (int d = 0; d < dstSize; ++d) {
        // The output pixel's centre in source coordinates, both measured from pixel centres.
        const double centre = (d + 0.5) * scale - 0.5;
        // The window of `width` source pixels around the centre, kept inside the source; taps
        // that would fall outside fold onto the edge pixel.
        const int lo = static_cast<int>(std::floor(centre - support)) + 1;
        const int hi = static_cast<int>(std::floor(centre + support));
        // The window start is clamped so that all `width` taps lie inside the source.
        const int first = std::clamp(lo, 0, srcSize - width);
        std::fill(weights.begin(), weights.end(), 0.0);
        double sum = 0;
        for (int i = lo; i <= hi; ++i) {
            const double w = lanczos3((i - centre) / filterScale);
            const int index = std::clamp(i, 0, srcSize - 1) - first;
            if (index < 0 || index >= width) continue;
            weights[index] += w;
            sum += w;
        }
        taps.first[d] = first;
        float* out = taps.weights.data() + static_cast<size_t>(d) * width;
        // Normalised to sum to 1 so flat areas keep their value; if the weights cancel to zero,
        // all weight goes to the first tap.
        for (int k = 0; k < width; ++k) out[k] = static_cast<float>(sum != 0 ? weights[k] / sum : (k == 0));
    }
}

template <int Channels>
void Resampler::filterAcross(uint8_t* out, int dstWidth) const {
    for (int x = 0; x < dstWidth; ++x) {
        const float* weights = m_columns.weights.data() + static_cast<size_t>(x) * m_columns.width;
        const float* in = m_row.data() + static_cast<size_t>(m_columns.first[x]) * Channels;
        float sum[Channels] = {};
        for (int k = 0; k < m_columns.width; ++k) {
            const float w = weights[k];
            for (int c = 0; c < Channels; ++c) sum[c] += w * in[Channels * k + c];
        }
        for (int c = 0; c < Channels; ++c)
            out[Channels * x + c] = static_cast<uint8_t>(std::clamp(sum[c] + 0.5f, 0.0f, 255.0f));
    }
}

void Resampler::resize(const uint8_t* src, int srcWidth, int srcHeight, size_t stride, int channels,
                       double extentX, double extentY, uint8_t* dst, int dstWidth, int dstHeight) {
    buildTaps(m_rows, srcHeight, extentY, dstHeight);
    buildTaps(m_columns, srcWidth, extentX, dstWidth);
    const size_t rowValues = static_cast<size_t>(srcWidth) * channels;
    m_row.resize(rowValues);
    float* row = m_row.data();

    for (int y = 0; y < dstHeight; ++y) {
        // Down the columns: one row of floats, the weighted sum of the source rows in the window.
        const float* rowWeights = m_rows.weights.data() + static_cast<size_t>(y) * m_rows.width;
        const uint8_t* source = src + static_cast<size_t>(m_rows.first[y]) * stride;
        const float w0 = rowWeights[0];
        // The first tap always initialises the scratch row; later zero weights, such as the
        // padding, are skipped. Tap k reads the source row first + k, stride bytes further on.
        for (size_t x = 0; x < rowValues; ++x) row[x] = w0 * source[x];
        for (int k = 1; k < m_rows.width; ++k) {
            const float w = rowWeights[k];
            if (w == 0.0f) continue;
            const uint8_t* line = source + static_cast<size_t>(k) * stride;
            for (size_t x = 0; x < rowValues; ++x) row[x] += w * line[x];
        }
        // Across: each output pixel from its window of that row.
        uint8_t* out = dst + static_cast<size_t>(y) * dstWidth * channels;
        // Any channel count other than 4 or 1 is filtered as 3.
        if (channels == 4) {
            filterAcross<4>(out, dstWidth);
        } else if (channels == 1) {
            filterAcross<1>(out, dstWidth);
        } else {
            filterAcross<3>(out, dstWidth);
        }
    }
}

}  // namespace quillaby::imaging
