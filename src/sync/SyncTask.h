#pragma once
// A coroutine that the sync is written as, so that its steps (a request, its
// answer, the next request) read in order while the program's event loop runs
// between them: nothing waits with the GUI thread blocked.
//
// A Task starts when it is awaited (or with startRoot), and hands its value to
// the coroutine that awaits it. Destroying a Task destroys its frame and every
// frame it awaits, down to the request in flight (which is aborted): that is
// how a sync is cut off when its owner goes away.

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

template <class T>
class Task {
public:
    struct promise_type {
        std::optional<T> value;
        std::coroutine_handle<> continuation;
        std::function<void()> onRootDone;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept
            {
                promise_type& p = h.promise();
                if (p.continuation)
                    return p.continuation;
                if (p.onRootDone)
                    p.onRootDone(); // must not destroy the frame now: it posts
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_value(T v) { value = std::move(v); }
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : m_h(h) {}
    Task(Task&& o) noexcept : m_h(std::exchange(o.m_h, {})) {}
    Task& operator=(Task&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_h = std::exchange(o.m_h, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    void reset()
    {
        if (m_h)
            m_h.destroy();
        m_h = {};
    }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        m_h.promise().continuation = awaiting;
        return m_h;
    }
    T await_resume() { return std::move(*m_h.promise().value); }

    // Runs the task as the outermost one; done is called at its end (from inside
    // the coroutine: it must not destroy this Task there, only schedule that).
    void startRoot(std::function<void()> done)
    {
        m_h.promise().onRootDone = std::move(done);
        m_h.resume();
    }
    bool done() const { return m_h && m_h.done(); }
    T& value() { return *m_h.promise().value; }

private:
    Handle m_h;
};
