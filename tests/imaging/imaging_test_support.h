#pragma once
// Fixtures for the imaging tests: a scratch folder, a host that records what a job tells it, and
// pictures made with libvips so that no test depends on files it did not write itself.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <vips/vips8>

#include "imaging/image_size.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_folder.h"

namespace quillaby::imaging::test {

using quillaby::test::readBytes;
using quillaby::test::writeBytes;

// The shared fixtures; imaging tests use TempFolder::folder(), with its trailing "/".
using quillaby::test::RecordingHost;
using quillaby::test::TempFolder;

using Rgb = std::array<double, 3>;

// A picture of one colour.
vips::VImage solidPicture(int width, int height, Rgb colour);
// Four quadrants: red top left, green top right, blue bottom left, yellow bottom right; a picture
// that shows every rotation and mirror.
vips::VImage quadrantPicture(int width, int height);
// Smooth colour ramps with fine detail, like a photo; deterministic.
vips::VImage photoLikePicture(int width, int height);
// Colour ramps only: quick to make at camera sizes, where photoLikePicture takes seconds.
vips::VImage rampPicture(int width, int height);

// Saves as JPEG keeping metadata such as an "orientation" or "icc-profile-data" set on the image.
void saveJpeg(const vips::VImage& picture, const std::string& path, int quality = 95);
// A 24-bit BMP of one grey level; a negative height stores the rows top-down.
std::vector<unsigned char> bmpFile(int32_t width, int32_t height, unsigned char grey = 0x80);

// A matrix RGB ICC profile whose red and blue primaries are those of sRGB swapped: a pixel stored
// as pure red shows blue when the profile is honoured.
std::vector<unsigned char> swappedPrimariesProfile();

// The decoded picture of a file (throws vips::VError when it cannot be read).
vips::VImage load(const std::string& path);
Rgb pixelAt(const vips::VImage& picture, int x, int y);
PixelSize sizeOf(const vips::VImage& picture);
// Largest per-channel difference between two colours.
double colourDistance(const Rgb& a, const Rgb& b);

}  // namespace quillaby::imaging::test
