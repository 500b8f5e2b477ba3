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
// keeps two bytes a block instead of 128: the first scans of a 24-megapixel photo decode in a few
// MB instead of 72, and no time goes into zeroing and faulting in the rest. Components that
// libjpeg scales up by a larger inverse DCT rather than by upsampling (the chroma of a 4:2:0
// picture, 2x2 pixels a block) keep whole blocks: their AC coefficients are seen.
//
// libjpeg reaches its arrays only through its memory manager, a window of block rows at a time
// (the way it serves arrays kept on backing store), so the store hands out such a window: blocks
// filled from the DC values kept, AC zero, and the DC values taken back when the window moves.
// Scans that carry AC coefficients of a DC-only component must not be decoded into it: the AC
// part of a window is zeroed once and never written.
class DcCoefficientStore {
public:
    DcCoefficientStore();
    ~DcCoefficientStore();
    DcCoefficientStore(const DcCoefficientStore&) = delete;
    DcCoefficientStore& operator=(const DcCoefficientStore&) = delete;

    // Routes cinfo's virtual block arrays through this store. Call once, right after
    // jpeg_create_decompress; uses cinfo->client_data. The store must outlive cinfo.
    void install(j_decompress_ptr cinfo);
    // Drops the arrays of the previous picture. When `enabled`, the next jpeg_start_decompress
    // gets the store's arrays (libjpeg asks for one per component, in component order), whole
    // blocks for the components marked in `wholeBlocks`; otherwise libjpeg's own.
    void reset(bool enabled, std::vector<bool> wholeBlocks = {});

    // While passing, a scan's data is being passed over unread: libjpeg decodes nothing into the
    // DC-only arrays, so their windows are handed out as they are.
    void setPassing(bool passing) { m_passing = passing; }

    // What the store's arrays take for the picture whose header cinfo holds.
    static size_t estimate(j_decompress_ptr cinfo, const std::vector<bool>& wholeBlocks);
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
    std::vector<bool> m_wholeBlocks;
    std::vector<std::unique_ptr<Array>> m_arrays;
    // libjpeg's own methods, for the arrays the store does not keep.
    decltype(jpeg_memory_mgr::request_virt_barray) m_request = nullptr;
    decltype(jpeg_memory_mgr::realize_virt_arrays) m_realize = nullptr;
    decltype(jpeg_memory_mgr::access_virt_barray) m_access = nullptr;
};

}  // namespace quillaby::imaging
