#pragma once
// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <memory>
#include <vector>

namespace quillaby::imaging {

// Stands in for libjpeg's whole-picture coefficient arrays when a progressive JPEG is decoded at
// 1/8 scale. There an 8x8 block becomes one pixel made of its DC coefficient alone, so the store
// keeps two bytes a block instead of 128: the first scans of a 24-megapixel photo decode in about
// 2 MB instead of 72, and no time goes into zeroing and faulting in the rest. A component that
// libjpeg enlarges by a 2x2 inverse DCT rather than by upsampling (the chroma of a 4:2:0 picture)
// keeps its three lowest AC coefficients too, which carry what its 2x2 pixels show of it.
//
// libjpeg reaches its arrays only through its memory manager, a window of block rows at a time
// (the way it serves arrays kept on backing store), so the store hands out such a window: blocks
// filled from the coefficients kept, the rest zero, and the kept ones taken back when the window
// moves. Scans that refine coefficients the store drops cannot be decoded into it: they read
// back values it no longer has.
class DcCoefficientStore {
public:
    DcCoefficientStore();
    ~DcCoefficientStore();
    DcCoefficientStore(const DcCoefficientStore&) = delete;
    DcCoefficientStore& operator=(const DcCoefficientStore&) = delete;

    // Routes cinfo's virtual block arrays through this store. Call once, right after
    // jpeg_create_decompress; uses cinfo->client_data. The store must outlive cinfo.
    void install(j_decompress_ptr cinfo);
    // The coefficients kept of a detailed component's blocks, in natural (row-major) order:
    // DC, the first across, the first down, and the first of both.
    static constexpr int kDetailCoefficients[] = {0, 1, 8, 9};

    // Drops the arrays of the previous picture. When `enabled`, the next jpeg_start_decompress
    // gets the store's arrays (libjpeg asks for one per component, in component order), keeping
    // the detail coefficients for the components marked in `detailed` and the DC alone for the
    // rest; otherwise libjpeg's own.
    void reset(bool enabled, std::vector<bool> detailed = {});

    // Frees arrays a large picture left behind, so an idle decoder holds little.
    void trim();

    // While passing, a scan's data is being passed over unread: libjpeg decodes nothing into the
    // arrays, so their windows are handed out as they are.
    void setPassing(bool passing) { m_passing = passing; }

    // What the store's arrays take for the picture whose header cinfo holds.
    static size_t estimate(j_decompress_ptr cinfo, const std::vector<bool>& detailed);
    // What libjpeg's own whole-picture arrays take.
    static size_t fullEstimate(j_decompress_ptr cinfo);

private:
    struct Array;

    static jvirt_barray_ptr request(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                    JDIMENSION rows, JDIMENSION maxAccess);
    static void realize(j_common_ptr cinfo);
    static JBLOCKARRAY access(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION startRow,
                              JDIMENSION rowCount, boolean writable);
    static DcCoefficientStore& of(j_common_ptr cinfo);
    Array* owned(jvirt_barray_ptr array) const;
    static void keepWindow(Array& array);

    bool m_enabled = false;
    bool m_passing = false;
    std::vector<bool> m_detailed;
    std::vector<std::unique_ptr<Array>> m_arrays;  // the first m_used serve the picture
    size_t m_used = 0;
    // libjpeg's own methods, for the arrays the store does not keep.
    decltype(jpeg_memory_mgr::request_virt_barray) m_request = nullptr;
    decltype(jpeg_memory_mgr::realize_virt_arrays) m_realize = nullptr;
    decltype(jpeg_memory_mgr::access_virt_barray) m_access = nullptr;
};

}  // namespace quillaby::imaging
