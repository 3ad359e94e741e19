// The JSON of --json (joblist-output.schema.json): the report's head, and the objects of a
// diagnostic, a faulty line and a line's record, which every command's report is made of.
#pragma once

#include <string>
#include <vector>

#include "analysis/diagnostic.h"
#include "analysis/fault_reasons.h"
#include "analysis/line_record.h"
#include "analysis/nc_summary.h"
#include "support/json.h"

namespace joblist_tool {

// The version of --json output; raised when a field changes meaning or goes away.
constexpr int kJsonSchemaVersion = 1;

// The top-level object of every --json output: the schema version, then the command.
JsonObject JsonReport(const std::string& command);

JsonObject DiagnosticJson(const JobDiagnostic& diagnostic);
// The warnings and notes of the diagnostics, the errors left out (they are the faults).
std::vector<JsonObject> WarningsJson(const std::vector<JobDiagnostic>& diagnostics);
JsonObject FaultJson(const FaultyLine& fault);
JsonObject LineJson(const LineRecord& record);
// "lines" and "linesLeftOut", null both without an analysis of the lines.
void AddLines(JsonObject& json, const KeptLines* lines);
// "fileLine": a line of the job list, or null for 0 (a line it does not hold).
JsonObject& AddFileLine(JsonObject& json, size_t fileLine);
// A command line an NC receives: its kind, program, channel, DISK and the job line that wrote it.
JsonObject ReceiptJson(const NcReceipt& receipt);
// What each NC receives ("summary").
JsonObject NcSummaryJson(const NcSummary& summary);

}  // namespace joblist_tool
