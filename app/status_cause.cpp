/*
 * Builds, on a worker of below-normal priority, the sentence about a service set to start although
 * the policy turns updates off, and delivers it through the shared channel.
 */
#include "app/status_cause.h"

#include "framework/worker_thread.h"
#include "update/eventlog/change_history_reader.h"
#include "update/status/machine_facts_reader.h"
#include "update/status/status_notes.h"

namespace kestrava {

namespace {

unsigned __stdcall StatusCauseThread(void* param) {
    const std::unique_ptr<std::shared_ptr<VersionNoticeChannel>> channel(
        static_cast<std::shared_ptr<VersionNoticeChannel>*>(param));
    StatusReport report = ReadStatusReport();
    std::string sentence;
    // The history goes into the report before the text is made from it; in other cases the log is
    // not read.
    if (PolicyOffServiceSetToStart(report)) {
        report.serviceHistory = ReadServiceHistory(kDefaultHistoryDays);
        sentence = PolicyOffServiceSetToStartText(report);
    }
    (*channel)->Deliver(std::move(sentence));
    return 0;
}

}  // namespace

bool StartStatusCauseRead(std::shared_ptr<VersionNoticeChannel> channel) {
    auto job = std::make_unique<std::shared_ptr<VersionNoticeChannel>>(std::move(channel));
    if (!BeginWorkerThread(&StatusCauseThread, job.get(), THREAD_PRIORITY_BELOW_NORMAL)) {
        // job still owns the extra reference and frees it here.
        return false;
    }
    static_cast<void>(job.release());  // the worker owns it now
    return true;
}

}  // namespace kestrava
