/*
 * Recycles frames so that taking or releasing one seldom needs the shared mutex or the allocator.
 * `new_ivp_frame` pops from the calling thread's own stack, which is refilled from the main one in
 * batches. A holder lets go through `destroy_ivp_frame`, and the last one sends the frame by its
 * `home` to the releasing thread's stack, to the heap, or nowhere. A frame may thus be taken on
 * one thread and released on another; the batches carry the surplus back through the main stack.
 */
#include "ivp/frame_pool.h"

#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "foundation/check.h"
#include "foundation/log.h"

namespace {

constexpr char kModule[] = "Collections";
constexpr std::size_t kMainPoolStartSize = 1000;
constexpr std::size_t kBatchSize = 15;
constexpr std::size_t kThreadPoolLimit = 36;

/// Free frames. The last one in is the first out, as it is the likeliest to be in the cache.
struct FrameStack {
    ivp_frame_* top = nullptr;
    std::size_t count = 0;

    // Links through `next`, the field that frame lists use too, so the frame must have left its
    // list before it comes here.
    void Push(ivp_frame_* frame) {
        frame->next = std::exchange(top, frame);
        ++count;
    }

    /// Makes a frame when there is none.
    ivp_frame_* Pop() {
        if (!top) return new ivp_frame_;
        --count;
        auto* frame = top;
        top = std::exchange(frame->next, nullptr);
        return frame;
    }
};

// None of these has a destructor to run, so frames can be released at any point of a thread's or the process's end.
constinit std::mutex frame_pool_mutex;
constinit FrameStack main_ivp_frame_pool;
constinit std::atomic<std::size_t> heldFrames{0};
constinit thread_local FrameStack threadPool;
constinit thread_local bool threadIsEnding = false;

// The mutex guards the main stack; a thread's own stack needs no lock. An empty `from` is no
// error, since `Pop` then makes the missing frames.
void Transfer(FrameStack& from, FrameStack& to, std::size_t count) {
    const std::lock_guard lock{frame_pool_mutex};
    while (count-- > 0) to.Push(from.Pop());
}

/// Hands a thread's frames back when it ends: audio threads come and go with the devices.
struct ThreadPoolOwner {
    ThreadPoolOwner() {
        FC_LOG(4, kModule, "creating a new frame pool for thread 0x" << std::hex << std::this_thread::get_id());
    }

    ~ThreadPoolOwner() {
        // Set before the transfer, because destructors of other thread-local objects may still
        // release frames afterwards. Those must neither touch this object again nor stay behind in
        // the dying thread's stack.
        threadIsEnding = true;
        Transfer(threadPool, main_ivp_frame_pool, threadPool.count);
    }
};

FrameStack& ThisThreadsPool() {
    if (!threadIsEnding) {
        thread_local const ThreadPoolOwner owner;
    }
    return threadPool;
}

void ReturnToPool(ivp_frame_* frame) {
    heldFrames.fetch_sub(1, std::memory_order_relaxed);
    auto& pool = ThisThreadsPool();
    // A thread holding 36 free frames gives up 15, keeps 21 and has 22 after the push, so it is
    // far from both the limit and an empty stack.
    if (pool.count >= kThreadPoolLimit) Transfer(pool, main_ivp_frame_pool, kBatchSize);
    pool.Push(frame);
    // Nobody will empty this stack later, so the frame moves on at once.
    if (threadIsEnding) Transfer(pool, main_ivp_frame_pool, pool.count);
}

FramePtr HoldStandAlone(ivp_frame_* frame, ivp_frame_::Home home) {
    frame->home = home;
    frame->access_count = 1;
    return FramePtr{frame};
}

}  // namespace

void ivp_frame_manager_create() {
    static std::once_flag once;
    std::call_once(once, [] {
        FC_LOG(4, kModule, "ivp_frame_manager_create() THREAD SAFE buffer pool");
        FrameStack unborn;
        // The source is empty, so each of the 1000 pops makes a new frame.
        Transfer(unborn, main_ivp_frame_pool, kMainPoolStartSize);
        FC_LOG(4, kModule, "ivp_frame_manager_create() done");
    });
}

FramePtr new_ivp_frame() {
    auto& pool = ThisThreadsPool();
    // An ending thread fetches just the one frame it needs, as the other 14 of a batch would be
    // stranded.
    if (pool.count == 0) Transfer(main_ivp_frame_pool, pool, threadIsEnding ? 1 : kBatchSize);
    auto* frame = pool.Pop();
    // A free frame has a count of 0; any other value means that someone still holds it.
    const auto holders = frame->access_count.exchange(1, std::memory_order_relaxed);
    if (holders != 0) {
        FC_LOG(2, kModule, "new_ivp_frame() New frame from pool has access count != 0 !!, access_count=" << holders);
    }
    FC_CHECK(holders == 0);
    // Only the `FrameInfo` part is reset. Unlike `init_ivp_frame`, this does not fill `data`.
    static_cast<FrameInfo&>(*frame) = {};
    heldFrames.fetch_add(1, std::memory_order_relaxed);
    return FramePtr{frame};
}

// The caller must already hold the frame: a count of 1 becomes 2, while a result of 1 means it had
// been released before. The returned pointer takes over the added count.
FramePtr ivp_frame_increase_access_count(ivp_frame_& frame) {
    const auto holders = frame.access_count.fetch_add(1, std::memory_order_relaxed) + 1;
    if (holders <= 1) {
        FC_LOG(2, kModule,
               "ivp_frame_increase_access_count() frame has access count (after increment) <= 1 !!, access_count="
                   << holders << " (after increment)");
    }
    FC_CHECK(holders > 1);
    return FramePtr{&frame};
}

std::uint32_t destroy_ivp_frame(ivp_frame_* frame) {
    // Release publishes this holder's writes, and acquire lets the last holder see those of the
    // others before the frame is reused or deleted.
    const auto holders = frame->access_count.fetch_sub(1, std::memory_order_acq_rel);
    if (holders == 0) {
        FC_LOG(2, kModule, "destroy_ivp_frame() Trying to destroy a frame that has already been destroyed");
    }
    FC_CHECK(holders != 0);
    if (holders > 1) return holders - 1;

    if (frame->home == ivp_frame_::Home::Pool) {
        ReturnToPool(frame);
    } else if (frame->home == ivp_frame_::Home::Heap) {
        delete frame;
    }
    return 0;
}

FramePoolCounts CountFrames() {
    // The lock covers the main stack alone. Other threads can change `heldFrames` meanwhile, so
    // the figures need not match exactly.
    const std::lock_guard lock{frame_pool_mutex};
    return {heldFrames.load(), main_ivp_frame_pool.count, threadPool.count};
}

FramePtr alloc_ivp_frame() {
    return HoldStandAlone(new ivp_frame_, ivp_frame_::Home::Heap);
}

void init_ivp_frame(ivp_frame_& frame) {
    static_cast<FrameInfo&>(frame) = {};
    frame.data.fill(0);
}

ivp_frame_list_ new_ivp_frame_pool(std::size_t count) {
    ivp_frame_list_ frames;
    while (frames.count() < count) frames.append_frame(alloc_ivp_frame());
    return frames;
}

ivp_frame_list_ new_ivp_frame_pool_using_mem_pool(std::span<std::byte> block) {
    ivp_frame_list_ frames;
    void* slot = block.data();
    auto room = block.size();
    // `std::align` moves `slot` up to the alignment, takes the skipped bytes off `room`, and gives
    // null once no whole frame fits. If a frame took 1000 bytes, an aligned block of 2500 would
    // yield two and leave 500 unused.
    while (std::align(alignof(ivp_frame_), sizeof(ivp_frame_), slot, room)) {
        auto* frame = new (slot) ivp_frame_;
        frames.append_frame(HoldStandAlone(frame, ivp_frame_::Home::CallersBlock));
        slot = frame + 1;
        room -= sizeof(ivp_frame_);
    }
    FC_LOG(4, kModule,
           "new_ivp_frame_pool_using_mem_pool() allocated " << frames.count() << " from " << block.size() << " bytes");
    return frames;
}
