/* heif_fixture_maker.c -- writes one HEIC or AVIF test picture through libheif's own encoder.
 *
 *   heif_fixture_maker OUT WIDTH HEIGHT FORMAT THUMB ORIENTATION [alpha]
 *
 * FORMAT is heic or avif; THUMB the long side of an embedded thumbnail (0: none); ORIENTATION an
 * EXIF-style orientation written as irot/imir boxes (1: none). The picture is four quadrants, red
 * top left, green top right, blue bottom left, yellow bottom right, as stored; with "alpha" its
 * bottom half is transparent. Built and run by make_photos.sh. */
#include <libheif/heif.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int check(struct heif_error error, const char* what) {
    if (error.code == heif_error_Ok) return 1;
    fprintf(stderr, "%s: %s\n", what, error.message);
    exit(1);
}

int main(int argc, char** argv) {
    if (argc < 7) {
        fprintf(stderr, "usage: %s OUT WIDTH HEIGHT heic|avif THUMB ORIENTATION [alpha]\n", argv[0]);
        return 2;
    }
    const int width = atoi(argv[2]), height = atoi(argv[3]), thumb = atoi(argv[5]);
    const int avif = strcmp(argv[4], "avif") == 0, alpha = argc > 7 && strcmp(argv[7], "alpha") == 0;
    const int channels = alpha ? 4 : 3;
    static const unsigned char colours[4][3] = {{220, 30, 30}, {30, 200, 30}, {30, 30, 220}, {230, 220, 30}};

    struct heif_image* image = NULL;
    check(heif_image_create(width, height, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image),
          "create");
    check(heif_image_add_plane(image, heif_channel_interleaved, width, height, 8), "plane");
    int stride = 0;
    unsigned char* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* colour = colours[(y >= height / 2) * 2 + (x >= width / 2)];
            unsigned char* pixel = plane + y * stride + x * channels;
            memcpy(pixel, colour, 3);
            if (alpha) pixel[3] = y >= height / 2 ? 0 : 255;
        }

    struct heif_context* context = heif_context_alloc();
    struct heif_encoder* encoder = NULL;
    check(heif_context_get_encoder_for_format(
              context, avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder),
          "encoder");
    heif_encoder_set_lossy_quality(encoder, 70);
    struct heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = (enum heif_orientation)atoi(argv[6]);
    struct heif_image_handle* handle = NULL;
    check(heif_context_encode_image(context, image, encoder, options, &handle), "encode");
    if (thumb > 0) {
        struct heif_image_handle* thumbnail = NULL;
        check(heif_context_encode_thumbnail(context, image, handle, encoder, options, thumb, &thumbnail),
              "thumbnail");
        heif_image_handle_release(thumbnail);
    }
    check(heif_context_write_to_file(context, argv[1]), "write");
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
    return 0;
}
