#include "imaging/vips_thumbnailer.h"

#include <vips/vips8>

#include "imaging/thumbnail_geometry.h"
#include "imaging/vips_runtime.h"

namespace quillaby::imaging {

using vips::VImage;

EncodedPicture vipsThumbnail(const std::string& path, int longSide) {
    if (!startVips()) return EncodedPicture::failed(takeVipsError("the picture library cannot start"));
    try {
        // The header alone gives the upright size, which fixes the exact thumbnail size; the
        // thumbnail operation then decodes with shrink-on-load.
        VImage header =
            VImage::new_from_file(path.c_str(), VImage::option()->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
        PixelSize upright{header.width(), header.height()};
        if (vips_image_get_orientation_swap(header.get_image())) std::swap(upright.width, upright.height);
        const PixelSize target = fitLongSide(upright, longSide);

        auto* options = VImage::option()
                            ->set("height", target.height)
                            ->set("size", VIPS_SIZE_FORCE)
                            ->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
        // An embedded profile is only honoured when there is a profile to convert to. Without
        // one the pixels are taken as sRGB already (CMYK is converted in any case).
        if (header.get_typeof(VIPS_META_ICC_NAME) != 0) options->set("export_profile", "srgb");
        VImage picture = VImage::thumbnail(path.c_str(), target.width, options);
        if (picture.interpretation() != VIPS_INTERPRETATION_sRGB)
            picture = picture.colourspace(VIPS_INTERPRETATION_sRGB);
        if (picture.has_alpha())
            picture =
                picture.flatten(VImage::option()->set("background", std::vector<double>{255, 255, 255}));
        if (picture.format() != VIPS_FORMAT_UCHAR) picture = picture.cast(VIPS_FORMAT_UCHAR);

        VipsBlob* blob = picture.jpegsave_buffer(VImage::option()->set("Q", 90)->set("strip", true));
        size_t length = 0;
        const auto* data = static_cast<const unsigned char*>(
            vips_area_get_data(VIPS_AREA(blob), &length, nullptr, nullptr, nullptr));
        EncodedPicture result;
        result.jpeg.assign(data, data + length);
        vips_area_unref(VIPS_AREA(blob));
        return result;
    } catch (const vips::VError&) {
        return EncodedPicture::failed(takeVipsError("not a picture that can be read"));
    }
}

}  // namespace quillaby::imaging
