#pragma once

// Coroutines waiting their turn, oldest first. Each waiter is a block of its own, shared by the
// queue and the waiting coroutine, and it is resumed from the event loop, never from inside the
// call that wakes it: any number of waits, wakes and let-goes in one turn of the loop resume each
// waiter once. A waiter learns whether it got the turn or was let go (replaced by a newer ask, or
// the queue went away); one let go must not touch the queue's owner, which may be gone.
//
//     const std::shared_ptr<TurnQueue::Waiter> waiter = m_turns.join();
//     if (!co_await TurnQueue::Wait(waiter.get()))
//         co_return; // let go
//
// Keep the waiter in a named local for the whole wait.

#include <QtCore/QTimer>

#include <algorithm>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TurnQueue {
public:
    struct Waiter {
        int tag = 0;
        std::optional<bool> granted; // set once: true for the turn, false when let go
        std::coroutine_handle<> handle;
    };

    // The awaiter: true when the waiter got the turn. Trivially destructible and not an
    // aggregate (g++ 12 destroys a brace-initialised awaiter temporary twice).
    class Wait {
    public:
        explicit Wait(Waiter* waiter) : m_waiter(waiter) {}
        bool await_ready() const noexcept { return m_waiter->granted.has_value(); }
        void await_suspend(std::coroutine_handle<> h) noexcept { m_waiter->handle = h; }
        bool await_resume() const noexcept { return m_waiter->granted.value_or(false); }

    private:
        Waiter* m_waiter;
    };

    TurnQueue() = default;
    TurnQueue(const TurnQueue&) = delete;
    TurnQueue& operator=(const TurnQueue&) = delete;

    // Lets every waiter go, also those woken whose resumption is still on its way.
    ~TurnQueue()
    {
        for (const std::weak_ptr<Waiter>& weak : m_woken) {
            if (const std::shared_ptr<Waiter> w = weak.lock(); w && w->handle)
                w->granted = false;
        }
        while (!m_waiting.empty()) {
            std::shared_ptr<Waiter> w = std::move(m_waiting.front());
            m_waiting.pop_front();
            wake(w, false);
        }
    }

    // Joins the end of the queue; `tag` tells kinds of asks apart for letGo().
    std::shared_ptr<Waiter> join(int tag = 0)
    {
        auto w = std::make_shared<Waiter>();
        w->tag = tag;
        m_waiting.push_back(w);
        return w;
    }

    bool empty() const { return m_waiting.empty(); }
    int size() const { return int(m_waiting.size()); }

    // Gives the turn to the oldest waiter; false when none waits.
    bool passTurn()
    {
        if (m_waiting.empty())
            return false;
        std::shared_ptr<Waiter> w = std::move(m_waiting.front());
        m_waiting.pop_front();
        wake(w, true);
        return true;
    }

    // Lets go every waiter of this tag.
    void letGo(int tag)
    {
        std::deque<std::shared_ptr<Waiter>> keep;
        for (std::shared_ptr<Waiter>& w : m_waiting) {
            if (w->tag == tag)
                wake(w, false);
            else
                keep.push_back(std::move(w));
        }
        m_waiting = std::move(keep);
    }

private:
    void wake(const std::shared_ptr<Waiter>& w, bool granted)
    {
        w->granted = granted;
        std::erase_if(m_woken, [](const std::weak_ptr<Waiter>& weak) {
            const std::shared_ptr<Waiter> other = weak.lock();
            return !other || !other->handle;
        });
        if (granted)
            m_woken.push_back(w);
        // The posted call holds the waiter: it outlives the queue and the wake's caller.
        QTimer::singleShot(0, [w] {
            if (const std::coroutine_handle<> h = std::exchange(w->handle, {}))
                h.resume();
        });
    }

    std::deque<std::shared_ptr<Waiter>> m_waiting;
    // Woken with the turn, not yet resumed.
    std::vector<std::weak_ptr<Waiter>> m_woken;
};
