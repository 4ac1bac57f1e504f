#include "addon/core/progress_worker.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <utility>

#include "audio/debug_print.h"
#include "foundation/log.h"

namespace {

constexpr std::chrono::milliseconds kPeriod{200};

void Execute(EventQueue& queue, const EventQueue::Sink& onProgress, const std::stop_token& stop) {
    naLog("APW:: Started\n");
    try {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock{mutex};
        for (bool isLast = false; !isLast;) {
            // Decided before the drain, so that nothing queued before the stop request is left behind.
            isLast = wake.wait_for(lock, stop, kPeriod, [&stop] { return stop.stop_requested(); });
            queue.Drain(onProgress);
        }
    } catch (const std::exception& error) {
        FC_LOG(2, "General", "Execute Failure Reason: " << error.what());
    } catch (...) {
        FC_LOG(2, "General", "Execute failed");
    }
    naLog("APW:: Ended\n");
}

}  // namespace

NIClientProgressWorker::NIClientProgressWorker(EventQueue& queue, EventQueue::Sink onProgress,
                                               std::function<void()> onCompleted)
    : thread_{
          [&queue, progress = std::move(onProgress), completed = std::move(onCompleted)](const std::stop_token& stop) {
              Execute(queue, progress, stop);
              completed();
          }} {}
