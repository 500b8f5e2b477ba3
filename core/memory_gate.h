#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

namespace quillaby::core {

// Lets pictures that need much memory to make take turns across threads, so the process's peak
// stays within a budget however many threads run. Each decode first estimates from the file's
// header what it will hold (the decoded picture at its DCT scale, the coefficients of a
// progressive JPEG, the whole frame of a GIF) and enters with that claim. A picture whose
// cheapest decode needs more than its budget is refused before anything is allocated.
class MemoryGate {
public:
    // The most one decode that shrinks on load (or a poster frame) may claim.
    static constexpr size_t kBudget = size_t{128} << 20;
    // What one run of the program may hold at its peak, and what the gate lets all decodes hold at
    // once: the most a decoder that must hold the whole picture (HEIF, AVIF: no shrink-on-load)
    // may claim, so that such a claim runs alone. The rest of the run budget is left to the
    // program itself. Two 12 MP HEIC decodes (about 100 MB each) run side by side.
    static constexpr size_t kRunBudget = size_t{512} << 20;
    static constexpr size_t kWholePictureBudget = size_t{384} << 20;

    // Holds its claim until destroyed.
    class Pass {
    public:
        Pass(MemoryGate& gate, size_t bytes);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        MemoryGate& m_gate;
        size_t m_bytes;
    };

    // The gate all imaging threads of the process share.
    static MemoryGate& shared();

    // True when a decode that holds `bytes` may run at all.
    static bool fits(size_t bytes) { return bytes <= kBudget; }
    // The same for a decoder that holds the whole picture.
    static bool fitsWhole(size_t bytes) { return bytes <= kWholePictureBudget; }

    // Why a picture of the given size is refused: names its size, the estimate and the budget.
    static std::string refusal(long long width, long long height, size_t bytes, size_t limit = kBudget);
    // Why a file that must be read whole is refused for its length.
    static std::string fileRefusal(size_t bytes);

    // Hands memory that threads freed but malloc keeps for reuse back to the system. Freed
    // blocks stay parked in the arena of the thread that used them: a worker's next progressive
    // JPEG reuses them without faulting in tens of MB of fresh pages. Call it when a job ends,
    // and after a picture made by libvips, whose own threads would otherwise keep their share.
    static void releaseParkedMemory();

private:
    std::mutex m_mutex;
    std::condition_variable m_freed;
    size_t m_free = kWholePictureBudget;
};

}  // namespace quillaby::core
