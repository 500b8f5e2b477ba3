#include "imaging/jpeg_decoder.h"

#include <jerror.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "core/memory_gate.h"
#include "imaging/picture_file.h"

namespace quillaby::imaging {
namespace {

// How many low bits of its coefficients a 1/8-scale decode may go without. Progressive encoders
// (libjpeg's default script among them) send every coefficient without its lowest bit first and
// that bit only after most of the data; waiting for it would mean reading most of the file. One
// missing bit moves a block's mean by at most a quantisation step / 8, under half a level at
// quality 90.
constexpr int kMaxShift = 1;
// A file of more scans than this is not a photo but an attempt to make the decoder loop.
constexpr int kMaxScans = 500;
// libjpeg's row buffers, tables and workspace, over and above the picture it returns.
constexpr size_t kDecoderOverhead = size_t{1} << 20;
// The most entropy-coded data a picture's scans may hold, per sample, and over and above that
// for any picture: several times what noise at quality 100 takes. Bytes beyond it cannot belong
// to the picture (a file padded to gigabytes) and are not read.
constexpr uint64_t kMaxBytesPerSample = 6;
constexpr uint64_t kDataAllowance = uint64_t{1} << 20;

const JOCTET kFakeEndOfImage[2] = {0xff, JPEG_EOI};

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr cinfo) {
    auto* source = static_cast<JpegDecoder::Source*>(cinfo->src);
    const unsigned char* data = nullptr;
    const size_t length = source->file->next(data);
    if (length == 0) {
        // As libjpeg's own file source does: an end-of-image marker makes the decoder finish
        // with what it has, the rest of the picture grey.
        source->decoder->onEndOfFile();
        source->next_input_byte = kFakeEndOfImage;
        source->bytes_in_buffer = sizeof kFakeEndOfImage;
        return TRUE;
    }
    source->next_input_byte = data;
    source->bytes_in_buffer = length;
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    auto* source = static_cast<JpegDecoder::Source*>(cinfo->src);
    auto bytes = static_cast<size_t>(count);
    if (bytes <= source->bytes_in_buffer) {
        source->next_input_byte += bytes;
        source->bytes_in_buffer -= bytes;
        return;
    }
    bytes -= source->bytes_in_buffer;
    source->bytes_in_buffer = 0;
    source->file->skip(bytes);  // large APP segments are passed over without being read
}

void exitOnError(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    static_cast<JpegDecoder::Errors*>(cinfo->err)->decoder->onError(text);
}

void noteMessage(j_common_ptr cinfo, int level) {
    if (level < 0) static_cast<JpegDecoder::Errors*>(cinfo->err)->decoder->onWarning(cinfo->err->msg_code);
}

void printNothing(j_common_ptr) {}

int scaled(int side, int denominator) { return (side + denominator - 1) / denominator; }

}  // namespace

JpegDecoder::JpegDecoder() {
    m_cinfo.err = jpeg_std_error(&m_errors);
    m_errors.error_exit = exitOnError;
    m_errors.emit_message = noteMessage;
    m_errors.output_message = printNothing;
    m_errors.decoder = this;
    m_source.init_source = startSource;
    m_source.fill_input_buffer = fillInput;
    m_source.skip_input_data = skipInput;
    m_source.resync_to_restart = jpeg_resync_to_restart;
    m_source.term_source = endSource;
    m_source.decoder = this;
    if (setjmp(m_jump)) return;  // out of memory: readHeader then fails for every picture
    jpeg_create_decompress(&m_cinfo);
    m_store.install(&m_cinfo);
    m_cinfo.src = &m_source;
    m_created = true;
}

JpegDecoder::~JpegDecoder() {
    if (m_created) jpeg_destroy_decompress(&m_cinfo);
}

void JpegDecoder::onWarning(int code) {
    switch (code) {
        case JWRN_HIT_MARKER:
            if (m_skippingScan) break;  // its data was passed over on purpose
            m_missingData = true;
            // Nothing of the first scan was read: decoding on would only make a grey picture,
            // and a header that claims a huge one would take long to make it.
            if (m_endOfFile && !anyRowRead()) fail(Status::NothingReadable);
            break;
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_NOT_SEQUENTIAL:
            m_corrupt = true;
            break;
        default:  // remarks about the header (JFIF version, ICC chunks) that harm no pixel
            break;
    }
}

void JpegDecoder::onError(const char* text) {
    bool worded = true;
    try {
        m_error = text;
    } catch (const std::bad_alloc&) {
        worded = false;
    }
    if (!worded) m_error.clear();
    fail(Status::Failed);
}

void JpegDecoder::fail(Status status) {
    m_failure = status;
    std::longjmp(m_jump, 1);
}

bool JpegDecoder::anyRowRead() const {
    return m_cinfo.input_scan_number > 1 || (m_cinfo.input_scan_number == 1 && m_cinfo.input_iMCU_row > 0);
}

bool JpegDecoder::readHeader(PictureFile& file) {
    m_error.clear();
    m_endOfFile = m_missingData = m_corrupt = false;
    m_outputScan = 0;
    if (!m_created) {
        m_error = "the JPEG decoder cannot start";
        return false;
    }
    jpeg_abort_decompress(&m_cinfo);
    m_store.reset(false);
    m_source.file = &file;
    m_source.bytes_in_buffer = file.headSize();
    m_source.next_input_byte = file.head(file.headSize());
    if (setjmp(m_jump)) {
        jpeg_abort_decompress(&m_cinfo);
        return false;
    }
    jpeg_read_header(&m_cinfo, TRUE);
    m_frame.width = static_cast<int>(m_cinfo.image_width);
    m_frame.height = static_cast<int>(m_cinfo.image_height);
    m_frame.channels = m_cinfo.jpeg_color_space == JCS_CMYK || m_cinfo.jpeg_color_space == JCS_YCCK ? 4 : 3;
    m_frame.progressive = m_cinfo.progressive_mode;
    m_frame.multiScan = jpeg_has_multiple_scans(&m_cinfo);
    const uint64_t headerEnd = file.position() - m_source.bytes_in_buffer;
    file.setReadLimit(headerEnd + kDataAllowance +
                      uint64_t(m_cinfo.image_width) * m_cinfo.image_height *
                          uint64_t(m_cinfo.num_components) * kMaxBytesPerSample);
    return true;
}

JpegDecoder::Plan JpegDecoder::planFor(int denominator, Mode mode) {
    Plan plan;
    plan.denominator = denominator;
    plan.mode = mode;
    plan.width = scaled(m_frame.width, denominator);
    plan.height = scaled(m_frame.height, denominator);
    plan.bytes = size_t(plan.width) * size_t(plan.height) * size_t(m_frame.channels) +
                 size_t(plan.width) * size_t(m_frame.channels) * 64 + kDecoderOverhead;
    if (mode == Mode::DcOnly) plan.bytes += DcCoefficientStore::estimate(&m_cinfo, detailedComponents());
    if (mode == Mode::AllCoefficients) plan.bytes += DcCoefficientStore::fullEstimate(&m_cinfo);
    return plan;
}

JpegDecoder::Plan JpegDecoder::plan(int wantedWidth, int wantedHeight, int smallestWidth, int smallestHeight,
                                    bool allowDcOnly) {
    auto modeFor = [&](int denominator) {
        if (!m_frame.multiScan) return Mode::Streaming;
        if (m_frame.progressive && denominator == 8 && allowDcOnly && dcOnlyPossible()) return Mode::DcOnly;
        return Mode::AllCoefficients;
    };
    int preferred = 1;
    for (int denominator : {8, 4, 2}) {
        if (scaled(m_frame.width, denominator) >= wantedWidth &&
            scaled(m_frame.height, denominator) >= wantedHeight) {
            preferred = denominator;
            break;
        }
    }
    const Plan best = planFor(preferred, modeFor(preferred));
    if (core::MemoryGate::fits(best.bytes)) return best;
    // Less detail rather than no picture, as long as the decode is no smaller than the result.
    for (int denominator : {2, 4, 8}) {
        if (denominator <= preferred) continue;
        const Plan smaller = planFor(denominator, modeFor(denominator));
        if (smaller.width >= smallestWidth && smaller.height >= smallestHeight &&
            core::MemoryGate::fits(smaller.bytes))
            return smaller;
    }
    const Plan cheapest = planFor(8, modeFor(8));
    return cheapest.bytes < best.bytes ? cheapest : best;
}

bool JpegDecoder::dcOnlyPossible() const {
    switch (m_cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
            return m_cinfo.num_components == 1;
        case JCS_YCbCr:
        case JCS_RGB:
            return m_cinfo.num_components == 3;
        case JCS_CMYK:
        case JCS_YCCK:
            return m_cinfo.num_components == 4;
        default:
            return false;
    }
}

std::vector<bool> JpegDecoder::detailedComponents() const {
    // libjpeg-turbo's choice at 1/8 scale: a component sampled at half the rate of the most
    // sampled one, across and down, is given a 2x2 inverse DCT instead of being upsampled.
    std::vector<bool> detailed(static_cast<size_t>(m_cinfo.num_components));
    for (int i = 0; i < m_cinfo.num_components; ++i) {
        const jpeg_component_info& component = m_cinfo.comp_info[i];
        detailed[size_t(i)] = m_cinfo.max_h_samp_factor % (component.h_samp_factor * 2) == 0 &&
                              m_cinfo.max_v_samp_factor % (component.v_samp_factor * 2) == 0;
    }
    return detailed;
}

JpegDecoder::Status JpegDecoder::decode(const Plan& plan) {
    try {
        m_pixels.resize(size_t(plan.width) * size_t(plan.height) * size_t(m_frame.channels));
        m_detailed = detailedComponents();
    } catch (const std::bad_alloc&) {
        m_error = "not enough memory to decode the picture";
        return Status::Failed;
    }
    return run(plan);
}

JpegDecoder::Status JpegDecoder::run(const Plan& plan) {
    if (setjmp(m_jump)) {
        jpeg_abort_decompress(&m_cinfo);
        m_store.reset(false);
        return m_failure;
    }
    m_cinfo.scale_num = 1;
    m_cinfo.scale_denom = static_cast<unsigned>(plan.denominator);
    m_cinfo.out_color_space = m_frame.channels == 4 ? JCS_CMYK : JCS_RGB;
    m_cinfo.buffered_image = plan.mode != Mode::Streaming;
    // Smoothing guesses AC coefficients from the DC of neighbouring blocks; a 1/8-scale pixel
    // uses none.
    m_cinfo.do_block_smoothing = plan.mode != Mode::DcOnly;
    m_skippingScan = false;
    m_store.reset(plan.mode == Mode::DcOnly, m_detailed);
    jpeg_start_decompress(&m_cinfo);
    if (static_cast<int>(m_cinfo.output_width) != plan.width ||
        static_cast<int>(m_cinfo.output_height) != plan.height ||
        m_cinfo.output_components != m_frame.channels) {
        m_error = "the JPEG decoder gave an unexpected picture size";
        fail(Status::Failed);
    }
    if (plan.mode != Mode::Streaming) {
        consumeScans(plan.mode);
        m_skippingScan = false;
        m_store.setPassing(false);
        jpeg_start_output(&m_cinfo, m_outputScan ? m_outputScan : m_cinfo.input_scan_number);
    }
    const size_t stride = size_t(plan.width) * size_t(m_frame.channels);
    while (m_cinfo.output_scanline < m_cinfo.output_height) {
        JSAMPROW rows[16];
        const JDIMENSION count = std::min<JDIMENSION>(16, m_cinfo.output_height - m_cinfo.output_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = m_pixels.data() + (m_cinfo.output_scanline + i) * stride;
        jpeg_read_scanlines(&m_cinfo, rows, count);
    }
    // Whatever follows (more scans, the end marker) is not needed.
    jpeg_abort_decompress(&m_cinfo);
    m_store.reset(false);
    return Status::Decoded;
}

void JpegDecoder::consumeScans(Mode mode) {
    for (;;) {
        const int event = jpeg_consume_input(&m_cinfo);
        if (event == JPEG_REACHED_EOI || event == JPEG_SUSPENDED) return;
        if (event == JPEG_REACHED_SOS) {
            m_skippingScan = false;
            m_store.setPassing(false);
            if (m_cinfo.input_scan_number > kMaxScans) {
                m_corrupt = true;
                m_outputScan = m_cinfo.input_scan_number - 1;
                return;
            }
            if (mode == Mode::DcOnly) {
                if (!scanNeeded()) {
                    skipScanData();
                } else if (m_cinfo.Ss > 0 && m_cinfo.Ah > 0) {
                    // Refining AC coefficients reads back ones the store dropped: show what the
                    // scans so far hold instead.
                    m_outputScan = m_cinfo.input_scan_number - 1;
                    return;
                }
            }
        }
        if (event == JPEG_SCAN_COMPLETED && settled(mode)) return;
    }
}

namespace {

// Where the detail coefficients kept by the store (natural order 0, 1, 8, 9) come in zigzag
// order, which is how scans and coef_bits count them.
constexpr int kDetailZigzag[] = {0, 1, 2, 4};
constexpr int kLastDetailZigzag = 4;

constexpr auto kEveryZigzag = [] {
    std::array<int, DCTSIZE2> every{};
    for (int i = 0; i < DCTSIZE2; ++i) every[static_cast<size_t>(i)] = i;
    return every;
}();

}  // namespace

bool JpegDecoder::scanNeeded() const {
    if (m_cinfo.Ss == 0) return true;  // DC
    // An AC scan holds one component.
    return m_detailed[size_t(m_cinfo.cur_comp_info[0]->component_index)] && m_cinfo.Ss <= kLastDetailZigzag;
}

void JpegDecoder::skipScanData() {
    // Forward to the marker that ends the scan's entropy-coded data (any but a stuffed zero, a
    // fill byte or a restart marker). The decoder then finds no data for the scan and decodes
    // nothing; memchr over the bytes costs a fraction of decoding them.
    auto endsData = [](int code) {
        return code != 0 && code != 0xff && (code < JPEG_RST0 || code > JPEG_RST0 + 7);
    };
    for (;;) {
        while (m_source.bytes_in_buffer > 0) {
            const JOCTET* data = m_source.next_input_byte;
            const auto* mark = static_cast<const JOCTET*>(std::memchr(data, 0xff, m_source.bytes_in_buffer));
            if (!mark) {
                m_source.bytes_in_buffer = 0;
                break;
            }
            m_source.bytes_in_buffer -= static_cast<size_t>(mark - data);
            m_source.next_input_byte = mark;
            // The byte after the 0xff may be the first of the next chunk.
            const int code = m_source.bytes_in_buffer >= 2 ? mark[1] : m_source.file->peek();
            if (code < 0) return;  // the file ends; the decoder will find out
            if (endsData(code)) {
                m_skippingScan = true;
                m_store.setPassing(true);
                return;
            }
            const size_t step = code == 0xff ? 1 : 2;
            if (m_source.bytes_in_buffer <= step) {
                m_source.bytes_in_buffer = 0;
                if (step == 2) m_source.file->skip(1);
                break;
            }
            m_source.next_input_byte += step;
            m_source.bytes_in_buffer -= step;
        }
        const unsigned char* data = nullptr;
        const size_t length = m_source.file->next(data);
        if (length == 0) return;
        m_source.next_input_byte = data;
        m_source.bytes_in_buffer = length;
    }
}

bool JpegDecoder::settled(Mode mode) const {
    // Only a progressive file says what its scans have brought; any other is read to its end.
    if (!m_cinfo.coef_bits) return false;
    for (int component = 0; component < m_cinfo.num_components; ++component) {
        // Every coefficient the decode uses (DC alone, the detail ones, or all of them at a
        // larger scale) has arrived, short of at most kMaxShift low bits. The last scans of a
        // progressive file, often half of it, bring nothing but those bits.
        const bool detailed = m_detailed[size_t(component)];
        const int* wanted = mode == Mode::DcOnly ? kDetailZigzag : kEveryZigzag.data();
        const int count = mode == Mode::DcOnly ? (detailed ? 4 : 1) : DCTSIZE2;
        for (int i = 0; i < count; ++i) {
            const int missingBits = m_cinfo.coef_bits[component][wanted[i]];
            if (missingBits < 0 || missingBits > kMaxShift) return false;
        }
    }
    return true;
}

Damage JpegDecoder::damage() const {
    // A single scan may run into the end of the file while reading ahead for bits it then does
    // not need (a file without its end marker); only data it missed is damage.
    if (m_endOfFile && (m_missingData || m_frame.multiScan)) return Damage::EndsEarly;
    if (m_corrupt || m_missingData) return Damage::CorruptData;
    return Damage::None;
}

void JpegDecoder::trim() {
    if (m_pixels.capacity() > (size_t{16} << 20)) std::vector<unsigned char>().swap(m_pixels);
    m_store.trim();
}

}  // namespace quillaby::imaging
