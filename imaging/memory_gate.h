#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace quillaby::imaging {

// Lets pictures that need much memory to make take turns across threads, so the process's peak
// stays within a budget however many threads run. A picture enters with the bytes it will hold:
// a progressive JPEG its decoder's coefficients (about 36 MB for a 12-megapixel photo, so two
// such photos fit together), a picture made by libvips (possibly through ImageMagick, which
// holds it whole) the whole budget. A claim larger than the budget waits for an empty gate.
class MemoryGate {
public:
    static constexpr size_t kBudget = size_t{80} << 20;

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

    // Hands memory that threads freed but malloc keeps for reuse back to the system. Freed
    // blocks stay parked in the arena of the thread that used them: a worker's next progressive
    // JPEG reuses them without faulting in tens of MB of fresh pages. Call it when a job ends,
    // and after a picture made by libvips, whose own threads would otherwise keep their share.
    static void releaseParkedMemory();

private:
    std::mutex m_mutex;
    std::condition_variable m_freed;
    size_t m_free = kBudget;
};

}  // namespace quillaby::imaging
