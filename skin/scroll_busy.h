#pragma once
// One flag for the whole program that keeps skinned scroll actions (a list step, a slider update)
// from overlapping: each lets pending events run, so a second press can arrive in the middle of
// the first, and that second action must then do nothing.

namespace quillaby::skin {

class ScrollBusy {
public:
    bool isSet() const { return m_set; }
    void set() { m_set = true; }
    void clear() { m_set = false; }

    // Sets the flag for the lifetime of the guard and clears it however the scope is left.
    class Guard {
    public:
        explicit Guard(ScrollBusy& busy) : m_busy(busy) { m_busy.set(); }
        ~Guard() { m_busy.clear(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        ScrollBusy& m_busy;
    };

private:
    bool m_set = false;
};

}  // namespace quillaby::skin
