#include "imaging/vips_fitted.h"

#include <vector>

namespace quillaby::imaging {

using vips::VImage;

VImage fittedSrgbPicture(VipsBlob* buffer, const VImage& header, core::PixelSize target, VipsFailOn failOn) {
    // From a buffer, the loader's own options reach it only through the option string.
    auto* options =
        VImage::option()
            ->set("height", target.height)
            ->set("size", VIPS_SIZE_FORCE)
            ->set("option_string", failOn == VIPS_FAIL_ON_NONE ? "fail_on=none" : "fail_on=error");
    // An embedded profile is only honoured when there is a profile to convert to. Without one
    // the pixels are taken as sRGB already (CMYK is converted in any case).
    if (header.get_typeof(VIPS_META_ICC_NAME) != 0) options->set("export_profile", "srgb");
    VImage picture = VImage::thumbnail_buffer(buffer, target.width, options);
    if (picture.interpretation() != VIPS_INTERPRETATION_sRGB)
        picture = picture.colourspace(VIPS_INTERPRETATION_sRGB);
    if (picture.has_alpha())
        picture = picture.flatten(VImage::option()->set("background", std::vector<double>{255, 255, 255}));
    if (picture.format() != VIPS_FORMAT_UCHAR) picture = picture.cast(VIPS_FORMAT_UCHAR);
    return picture;
}

}  // namespace quillaby::imaging
