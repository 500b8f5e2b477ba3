/*
 * Stands in for libjpeg's virtual block array methods: request hands out one Array per call in
 * component order, realize allocates for each a compact store of kept coefficients plus a window
 * of whole blocks, and access moves that window, first copying its kept coefficients back when it
 * was last handed out writable, then refilling the requested rows. The static callbacks find the
 * store through cinfo->client_data. Arrays survive from picture to picture until trim finds them
 * too large; arrays the store did not hand out go to libjpeg's saved methods.
 */
#include "imaging/dc_coefficient_store.h"

#include <jerror.h>

#include <cstring>
#include <iterator>
#include <new>

namespace quillaby::imaging {
namespace {

// libjpeg pads each component to whole MCUs: blocks a row and block rows.
size_t paddedWidth(const jpeg_component_info& component) {
    // Rounds the block count up to a multiple of the sampling factor: 5 blocks at factor 2 give 6.
    return (component.width_in_blocks + component.h_samp_factor - 1) / component.h_samp_factor *
           size_t(component.h_samp_factor);
}

size_t paddedHeight(const jpeg_component_info& component) {
    return (component.height_in_blocks + component.v_samp_factor - 1) / component.v_samp_factor *
           size_t(component.v_samp_factor);
}

}  // namespace

// libjpeg gets this record's address as its array handle; owned turns the handle back into the
// record.
struct DcCoefficientStore::Array {
    JDIMENSION blocksPerRow = 0;
    JDIMENSION rows = 0;
    JDIMENSION maxAccess = 0;
    // Which coefficients of a block are kept: DC alone, or the detail ones. Scans write other AC
    // coefficients of a detailed component, so its window is cleared when refilled; those of a
    // DC-only one are never written, so its window keeps zero AC from the start.
    const int* kept = nullptr;
    int keptCount = 1;
    std::vector<JCOEF> coefficients;     // keptCount a block, rows x blocksPerRow blocks
    std::vector<JCOEF> window;           // maxAccess rows of whole blocks
    std::vector<JBLOCKROW> rowPointers;  // into window
    JDIMENSION windowStart = 0;
    JDIMENSION windowRows = 0;
    bool dirty = false;  // the window may hold coefficients not yet kept
};

namespace {
constexpr int kDcOnly[] = {0};
// What the arrays may keep between pictures: those of a 24-megapixel photo.
constexpr size_t kKeptBytes = size_t{8} << 20;
}  // namespace

// Defined here, where Array is complete, as unique_ptr<Array> needs to destroy it.
DcCoefficientStore::DcCoefficientStore() = default;
DcCoefficientStore::~DcCoefficientStore() = default;

void DcCoefficientStore::install(j_decompress_ptr cinfo) {
    // The original methods are saved before being replaced, so arrays the store does not keep
    // still reach libjpeg.
    cinfo->client_data = this;
    m_request = cinfo->mem->request_virt_barray;
    m_realize = cinfo->mem->realize_virt_arrays;
    m_access = cinfo->mem->access_virt_barray;
    cinfo->mem->request_virt_barray = &DcCoefficientStore::request;
    cinfo->mem->realize_virt_arrays = &DcCoefficientStore::realize;
    cinfo->mem->access_virt_barray = &DcCoefficientStore::access;
}

void DcCoefficientStore::reset(bool enabled, std::vector<bool> detailed) {
    // The arrays are kept for the next picture: refilling them costs no page faults.
    m_used = 0;
    // m_used back at zero makes request hand out the kept arrays again from the first.
    m_enabled = enabled;
    m_passing = false;
    m_detailed = std::move(detailed);
}

size_t DcCoefficientStore::estimate(j_decompress_ptr cinfo, const std::vector<bool>& detailed) {
    size_t bytes = 0;
    for (int i = 0; i < cinfo->num_components; ++i) {
        const jpeg_component_info& component = cinfo->comp_info[i];
        const size_t kept =
            size_t(i) < detailed.size() && detailed[size_t(i)] ? std::size(kDetailCoefficients) : 1;
        // libjpeg asks for windows up to five iMCU rows high (for block smoothing).
        bytes += paddedWidth(component) * paddedHeight(component) * kept * sizeof(JCOEF) +
                 paddedWidth(component) * 5 * size_t(component.v_samp_factor) * sizeof(JBLOCK);
    }
    return bytes;
}

size_t DcCoefficientStore::fullEstimate(j_decompress_ptr cinfo) {
    size_t bytes = 0;
    for (int i = 0; i < cinfo->num_components; ++i)
        bytes += paddedWidth(cinfo->comp_info[i]) * paddedHeight(cinfo->comp_info[i]) * sizeof(JBLOCK);
    return bytes;
}

void DcCoefficientStore::trim() {
    size_t bytes = 0;
    // Both vectors hold JCOEF, so their capacities add into one byte count.
    for (const auto& array : m_arrays)
        bytes += (array->coefficients.capacity() + array->window.capacity()) * sizeof(JCOEF);
    // Above the limit every array is dropped; the next picture allocates afresh.
    if (bytes > kKeptBytes) {
        m_arrays.clear();
        m_used = 0;
    }
}

DcCoefficientStore& DcCoefficientStore::of(j_common_ptr cinfo) {
    return *static_cast<DcCoefficientStore*>(cinfo->client_data);
}

DcCoefficientStore::Array* DcCoefficientStore::owned(jvirt_barray_ptr array) const {
    // Only the first m_used arrays belong to the current picture; those left from an earlier one
    // are not matched.
    for (size_t i = 0; i < m_used; ++i)
        if (reinterpret_cast<jvirt_barray_ptr>(m_arrays[i].get()) == array) return m_arrays[i].get();
    return nullptr;
}

void DcCoefficientStore::keepWindow(Array& array) {
    const size_t width = array.blocksPerRow;
    const size_t count = static_cast<size_t>(array.keptCount);
    for (JDIMENSION row = 0; row < array.windowRows; ++row) {
        // Copies the kept positions of each block in the window to their place in the compact
        // store: for a detailed component, coefficients 0, 1, 8 and 9 of each block.
        const JCOEF* block = array.window.data() + size_t{row} * width * DCTSIZE2;
        JCOEF* kept = array.coefficients.data() + size_t{array.windowStart + row} * width * count;
        for (size_t b = 0; b < width; ++b, block += DCTSIZE2, kept += count)
            for (size_t k = 0; k < count; ++k) kept[k] = block[array.kept[k]];
    }
}

jvirt_barray_ptr DcCoefficientStore::request(j_common_ptr cinfo, int pool, boolean preZero,
                                             JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess) {
    DcCoefficientStore& store = of(cinfo);
    if (!store.m_enabled) return store.m_request(cinfo, pool, preZero, blocksPerRow, rows, maxAccess);
    Array* array = nullptr;
    try {
        // Reuses an array left from an earlier picture before making a new one.
        if (store.m_used == store.m_arrays.size()) store.m_arrays.push_back(std::make_unique<Array>());
        array = store.m_arrays[store.m_used++].get();
    } catch (const std::bad_alloc&) {
        array = nullptr;
    }
    // Raised outside the handler: the error exit leaves this frame by longjmp.
    if (!array) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 90);
    const size_t index = store.m_used - 1;
    array->blocksPerRow = blocksPerRow;
    array->rows = rows;
    array->maxAccess = maxAccess;
    array->windowStart = 0;
    array->windowRows = 0;
    array->dirty = false;
    // Calls arrive in component order, so the array's index is its component's index into
    // m_detailed.
    const bool detailed = index < store.m_detailed.size() && store.m_detailed[index];
    array->kept = detailed ? kDetailCoefficients : kDcOnly;
    array->keptCount = detailed ? static_cast<int>(std::size(kDetailCoefficients)) : 1;
    return reinterpret_cast<jvirt_barray_ptr>(array);
}

void DcCoefficientStore::realize(j_common_ptr cinfo) {
    DcCoefficientStore& store = of(cinfo);
    bool allocated = true;
    try {
        for (size_t i = 0; i < store.m_used; ++i) {
            Array* array = store.m_arrays[i].get();
            const size_t blocks = size_t{array->rows} * array->blocksPerRow;
            // Zero-filled: coefficients no scan has reached yet read back as zero.
            array->coefficients.assign(blocks * static_cast<size_t>(array->keptCount), 0);
            array->window.assign(size_t{array->maxAccess} * array->blocksPerRow * DCTSIZE2, 0);
            array->rowPointers.resize(array->maxAccess);
            // The pointers stay valid until the next realize, since the window is not resized in
            // between.
            for (JDIMENSION row = 0; row < array->maxAccess; ++row)
                array->rowPointers[row] = reinterpret_cast<JBLOCKROW>(
                    array->window.data() + size_t{row} * array->blocksPerRow * DCTSIZE2);
        }
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 91);
    // libjpeg's own realize still runs, for any arrays it handed out itself.
    store.m_realize(cinfo);
}

JBLOCKARRAY DcCoefficientStore::access(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION startRow,
                                       JDIMENSION rowCount, boolean writable) {
    DcCoefficientStore& store = of(cinfo);
    Array* array = store.owned(handle);
    if (!array) return store.m_access(cinfo, handle, startRow, rowCount, writable);
    // Errors on a window past the array's rows, larger than maxAccess, or asked for before
    // realize.
    if (startRow + rowCount > array->rows || rowCount > array->maxAccess || array->rowPointers.empty())
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    // While passing, nothing is decoded into the window, so it is handed out unchanged and the
    // kept coefficients are left alone.
    if (store.m_passing) return array->rowPointers.data();

    // The window is stored back before being refilled, or a writable access's coefficients would
    // be lost.
    if (array->dirty) keepWindow(*array);
    const size_t width = array->blocksPerRow;
    const size_t count = static_cast<size_t>(array->keptCount);
    for (JDIMENSION row = 0; row < rowCount; ++row) {
        JCOEF* block = array->window.data() + size_t{row} * width * DCTSIZE2;
        // Only a detailed component needs clearing: scans leave other AC coefficients in its
        // blocks, while a DC-only window keeps zero AC from realize on.
        if (count > 1) std::memset(block, 0, width * sizeof(JBLOCK));
        const JCOEF* kept = array->coefficients.data() + size_t{startRow + row} * width * count;
        for (size_t b = 0; b < width; ++b, block += DCTSIZE2, kept += count)
            for (size_t k = 0; k < count; ++k) block[array->kept[k]] = kept[k];
    }
    array->windowStart = startRow;
    array->windowRows = rowCount;
    // Read-only windows are not copied back when the window next moves.
    array->dirty = writable;
    return array->rowPointers.data();
}

}  // namespace quillaby::imaging
