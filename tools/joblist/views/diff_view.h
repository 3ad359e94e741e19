// The forms of diff's result: text as diff -u reads (a sign, the job line, the command line),
// JSON (joblist-output.schema.json, "diff") and a self-contained page; each ends with what each
// NC whose share changed receives, old and new.
#pragma once

#include <cstdio>
#include <string>

#include "analysis/command_diff.h"
#include "views/job_pages.h"

namespace joblist_tool {

void PrintDiffText(const JobListDiff& diff, std::FILE* out);
void PrintDiffJson(const JobListDiff& diff, int status, std::FILE* out);
// Under the header of each side's page (`sources`: the old side's, then the new side's).
void PrintDiffPage(const JobListDiff& diff, const PageSource (&sources)[2], int status,
                   std::FILE* out);
// The JSON of a diff that could not be made.
void PrintDiffError(int status, const std::string& message);

// The last line on stderr: equal, or how many lines only each side writes.
std::string DiffConclusion(const JobListDiff& diff);

}  // namespace joblist_tool
