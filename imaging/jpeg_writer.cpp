/*
 * Compresses packed RGB to JPEG through TurboJPEG, creating and destroying a compressor on each
 * call and copying its output into `out`, which is left untouched when compression fails.
 */
#include "imaging/jpeg_writer.h"

#include <turbojpeg.h>

namespace quillaby::imaging {

bool encodeJpeg(const unsigned char* rgb, int width, int height, int quality, std::vector<unsigned char>& out,
                Chroma chroma) {
    tjhandle encoder = tjInitCompress();
    if (!encoder) return false;
    unsigned char* jpeg = nullptr;
    unsigned long length = 0;
    // A pitch of 0 means rows are width * 3 bytes apart.
    const bool encoded = tjCompress2(encoder, rgb, width, 0, height, TJPF_RGB, &jpeg, &length,
                                     chroma == Chroma::Full ? TJSAMP_444 : TJSAMP_420, quality, 0) == 0;
    if (encoded) out.assign(jpeg, jpeg + length);
    tjFree(jpeg);
    tjDestroy(encoder);
    return encoded;
}

}  // namespace quillaby::imaging
