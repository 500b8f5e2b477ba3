/*
 * Builds refusal messages and runs the gate's claims. A Pass waits under the gate's mutex until
 * the free pool covers its bytes, then takes them. When destroyed it gives them back and wakes the
 * waiters. The pool starts at kWholePictureBudget, and each claim is clamped to between one byte
 * and that pool, so no claim waits for more than the gate can ever hold.
 */
#include "core/memory_gate.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>

namespace quillaby::core {
namespace {

std::string megabytes(size_t bytes) {
    char text[32];
    // Example: 200 MB prints "200 MB", 1536 MB prints "1.5 GB", and anything under one MB prints
    // as "1 MB".
    const double mb = static_cast<double>(bytes) / (1 << 20);
    if (mb >= 1024)
        std::snprintf(text, sizeof text, "%.1f GB", mb / 1024);
    else
        std::snprintf(text, sizeof text, "%.0f MB", std::max(1.0, mb));
    return text;
}

}  // namespace

MemoryGate& MemoryGate::shared() {
    static MemoryGate gate;
    return gate;
}

std::string MemoryGate::refusal(long long width, long long height, size_t bytes, size_t limit) {
    return "refused: the picture is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels; decoding it would need about " + megabytes(bytes) + " of memory, more than the " +
           megabytes(limit) + " allowed";
}

std::string MemoryGate::fileRefusal(size_t bytes) {
    return "refused: the file is " + megabytes(bytes) + ", more than the " + megabytes(kBudget) +
           " of memory it may be read into";
}

MemoryGate::Pass::Pass(MemoryGate& gate, size_t bytes)
    : m_gate(gate), m_bytes(std::clamp<size_t>(bytes, 1, kWholePictureBudget)) {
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
    // Every waiter is woken, since claims of different sizes may now fit.
    m_gate.m_freed.notify_all();
}

}  // namespace quillaby::core
