#pragma once
// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <string>
#include <vector>

#include "imaging/dc_coefficient_store.h"
#include "imaging/picture_damage.h"

namespace quillaby::imaging {

class PictureFile;

// Decodes JPEG files through libjpeg at a DCT scale (1/8, 1/4, 1/2 or 1), streaming the file and
// reading no further than the picture needs. A progressive JPEG decoded at 1/8 scale stops after
// the first scans that give every component its DC coefficients, which are all a 1/8-scale pixel
// is made of (and the AC coefficients of 4:2:0 chroma, which libjpeg turns into 2x2 pixels a
// block), and passes over the data of scans it does not need (see DcCoefficientStore). Damage is
// not fatal: what the file holds is decoded, the rest stays grey, and damage() says what was met.
// One per thread; reused between pictures.
class JpegDecoder {
public:
    // What the frame header says.
    struct Frame {
        int width = 0;
        int height = 0;
        int channels = 3;  // of the decoded pixels: 3 (RGB; grey is widened) or 4 (CMYK)
        bool progressive = false;
        bool multiScan = false;  // every coefficient is held until the last scan is read
    };

    enum class Mode {
        Streaming,        // one scan: rows decoded as they arrive
        DcOnly,           // progressive at 1/8: the scans with the coefficients a pixel is made of
        AllCoefficients,  // several scans: every coefficient held; a progressive file is read
                          // until all of them have come, short of their last bit
    };

    // How a picture is to be decoded and what that holds in memory.
    struct Plan {
        int denominator = 1;  // the DCT scale is 1/denominator
        Mode mode = Mode::Streaming;
        size_t bytes = 0;
        int width = 0;  // of the decoded picture
        int height = 0;
    };

    enum class Status {
        Decoded,          // pixels() holds the picture; damage() may name damage
        NothingReadable,  // the file ends (or its data does) before any picture data
        Failed,           // libjpeg cannot decode it; error() says why
    };

    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Reads the headers up to the first scan from the start of file, which must stay open while
    // the picture is decoded. False (error() says why) when libjpeg cannot read them.
    bool readHeader(PictureFile& file);
    const Frame& frame() const { return m_frame; }

    // The cheapest plan whose decoded picture is at least wanted (width, height), or, when that
    // needs more than the memory budget, the cheapest one at least `smallest`. A plan whose bytes
    // exceed the budget means the picture cannot be decoded within it.
    Plan plan(int wantedWidth, int wantedHeight, int smallestWidth, int smallestHeight, bool allowDcOnly);

    // Decodes the picture whose header was read last, by `plan`.
    Status decode(const Plan& plan);

    const std::vector<unsigned char>& pixels() const { return m_pixels; }
    Damage damage() const;
    const std::string& error() const { return m_error; }
    // Frees buffers a large picture left behind, so an idle worker holds little.
    void trim();

    // What libjpeg's callbacks reach; public for the C structs that point at them.
    struct Source : jpeg_source_mgr {
        JpegDecoder* decoder = nullptr;
        PictureFile* file = nullptr;
    };
    struct Errors : jpeg_error_mgr {
        JpegDecoder* decoder = nullptr;
    };
    void onEndOfFile() { m_endOfFile = true; }
    void onWarning(int code);
    void onError(const char* text);
    [[noreturn]] void fail(Status status);

private:
    Plan planFor(int denominator, Mode mode);
    bool dcOnlyPossible() const;
    // Which components libjpeg scales up at 1/8 by a larger inverse DCT, which uses AC
    // coefficients, rather than by upsampling.
    std::vector<bool> detailedComponents() const;
    Status run(const Plan& plan);
    void consumeScans(Mode mode);
    bool scanNeeded() const;
    void skipScanData();
    bool settled(Mode mode) const;
    bool anyRowRead() const;

    jpeg_decompress_struct m_cinfo{};
    Errors m_errors;
    Source m_source;
    DcCoefficientStore m_store;
    std::jmp_buf m_jump{};

    bool m_created = false;
    Frame m_frame;
    std::vector<unsigned char> m_pixels;
    std::string m_error;
    Status m_failure = Status::Failed;
    int m_outputScan = 0;          // the last scan to show; 0: the last one read
    std::vector<bool> m_detailed;  // per component, of the DC-only decode under way
    bool m_skippingScan = false;   // the data of the current scan is passed over unread
    bool m_endOfFile = false;      // the file ended before the data did
    bool m_missingData = false;    // the decoder needed data that was not there
    bool m_corrupt = false;        // it met data that makes no sense
};

}  // namespace quillaby::imaging
