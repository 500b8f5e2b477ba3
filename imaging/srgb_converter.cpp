/*
 * Converts a packed 8-bit picture to packed sRGB bytes with libvips. It wraps the pixels as an
 * image tagged CMYK for 4 bands and sRGB otherwise, attaches the caller's ICC profile when one is
 * given, and transforms to sRGB with relative intent. The result is trimmed to three 8-bit bands,
 * checked against the input's size and copied into rgb.
 */
#include "imaging/srgb_converter.h"

#include <cstring>
#include <vips/vips8>

#include "imaging/vips_runtime.h"

namespace quillaby::imaging {

using vips::VImage;

bool convertToSrgb(const unsigned char* pixels, int width, int height, int bands,
                   const std::vector<unsigned char>& iccProfile, std::vector<unsigned char>& rgb,
                   std::string& error) {
    if (!startVips()) {
        error = takeVipsError("the picture library cannot start");
        return false;
    }
    try {
        // The packed buffer's length: rows carry no padding.
        const size_t bytes = static_cast<size_t>(width) * height * bands;
        VImage image =
            VImage::new_from_memory(const_cast<unsigned char*>(pixels), bytes, width, height, bands,
                                    VIPS_FORMAT_UCHAR)
                .copy(VImage::option()->set(
                    "interpretation", bands == 4 ? VIPS_INTERPRETATION_CMYK : VIPS_INTERPRETATION_sRGB));
        // The image lives only inside this call, so it can point at the caller's profile bytes.
        if (!iccProfile.empty())
            image.set(VIPS_META_ICC_NAME, nullptr, const_cast<unsigned char*>(iccProfile.data()),
                      iccProfile.size());
        // With embedded set, a profile attached above is used; input_profile applies when there is
        // none.
        VImage srgb = image.icc_transform("srgb", VImage::option()
                                                      ->set("input_profile", bands == 4 ? "cmyk" : "srgb")
                                                      ->set("embedded", true)
                                                      ->set("intent", VIPS_INTENT_RELATIVE));
        // Keeps the first three bands and drops any further one, such as alpha.
        if (srgb.bands() > 3) srgb = srgb.extract_band(0, VImage::option()->set("n", 3));
        if (srgb.format() != VIPS_FORMAT_UCHAR) srgb = srgb.cast(VIPS_FORMAT_UCHAR);
        // A result of any other shape is refused rather than copied into rgb.
        if (srgb.bands() != 3 || srgb.width() != width || srgb.height() != height) {
            error = "colour conversion gave an unexpected picture";
            return false;
        }
        size_t length = 0;
        void* memory = srgb.write_to_memory(&length);
        const auto* data = static_cast<const unsigned char*>(memory);
        rgb.assign(data, data + length);
        // write_to_memory hands back a GLib allocation, released here once rgb holds its copy.
        g_free(memory);
        return true;
    } catch (const vips::VError&) {
        error = takeVipsError("colour conversion failed");
        return false;
    }
}

}  // namespace quillaby::imaging
