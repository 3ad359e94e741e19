// A page: one HTML page on stdout, a job list at a time, under a header that says what it was made
// from; the summary on stderr.
#pragma once

#include <memory>

#include "views/job_pages.h"
#include "views/reporter.h"

namespace joblist_tool {

// What a page of the host's run is traced by: the command, the time, the panel's files with
// their digests, the drive and the NC variables.
PageSource SourceOfPage(const Host& host);

std::unique_ptr<Reporter> MakePageReporter();

}  // namespace joblist_tool
