#pragma once

// Whether a block must render again: it remembers the state it was last rendered from and says
// when a new one differs. The state is a struct with a defaulted operator== or a tuple, so two
// states are equal only field by field (a key joined from text can make two states one).

#include <optional>
#include <utility>

namespace ui {

template <typename T>
class Memo {
public:
    // True, and the state is remembered, when nothing was rendered yet or the state differs.
    bool changed(const T& state)
    {
        if (m_last && *m_last == state)
            return false;
        m_last = state;
        return true;
    }
    bool changed(T&& state)
    {
        if (m_last && *m_last == state)
            return false;
        m_last = std::move(state);
        return true;
    }
    // Forgets the last state: the next call renders whatever it is given.
    void reset() { m_last.reset(); }

private:
    std::optional<T> m_last;
};

} // namespace ui
