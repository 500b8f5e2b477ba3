/*
 * Shares one byte budget among decoders: a Pass waits on a condition variable until its bytes are
 * free, and returns them when it is destroyed.
 */
#include "imaging/memory_gate.h"

#include <malloc.h>

#include <algorithm>

namespace quillaby::imaging {

MemoryGate& MemoryGate::shared() {
    static MemoryGate gate;
    return gate;
}

// Clamping to 1..kBudget lets an oversized request through once the gate is empty, instead of
// waiting forever.
MemoryGate::Pass::Pass(MemoryGate& gate, size_t bytes)
    : m_gate(gate), m_bytes(std::clamp<size_t>(bytes, 1, kBudget)) {
    std::unique_lock lock(m_gate.m_mutex);
    m_gate.m_freed.wait(lock, [this] { return m_gate.m_free >= m_bytes; });
    m_gate.m_free -= m_bytes;
}

void MemoryGate::releaseParkedMemory() { ::malloc_trim(0); }

MemoryGate::Pass::~Pass() {
    {
        std::lock_guard lock(m_gate.m_mutex);
        m_gate.m_free += m_bytes;
    }
    m_gate.m_freed.notify_all();
}

}  // namespace quillaby::imaging
