// The SARIF log is written with the JSON writer of --json; texts are converted from Windows-1252
// in the same way.
#include "views/sarif.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "analysis/warning_table.h"
#include "host/invocation.h"
#include "support/json.h"
#include "support/result_codes.h"
#include "support/uri.h"

namespace joblist_tool {
namespace {

const char kSarifSchema[] = "https://json.schemastore.org/sarif-2.1.0.json";

// Looks among the result names first, then in the warning table. An unknown code describes itself,
// so each rule has some text.
std::string RuleDescription(const std::string& code) {
    if (const char* meaning = ResultMeaningOfName(code.c_str()))
        return meaning;
    for (const WarningKind& kind : kWarningKinds) {
        if (code == kind.code)
            return WarningDescription(kind.id);
    }
    return code;
}

JsonObject Message(const std::string& text) {
    return JsonObject().Add("text", text);
}

// Reads the messages kept up to this moment, so whatever the log should hold must be told before
// SarifLog is called.
JsonObject Invocation(int exitStatus, const Messages& messages) {
    std::vector<JsonObject> notifications;
    for (const ToolMessage& message : messages.Kept()) {
        notifications.push_back(JsonObject()
                                    .Add("level", message.error ? "error" : "warning")
                                    .Add("message", Message(message.text)));
    }
    // Messages beyond those kept are only counted: seven of them become one note, "7 more
    // messages, on stderr only".
    if (messages.LeftOut() > 0) {
        notifications.push_back(JsonObject()
                                    .Add("level", "note")
                                    .Add("message", Message(std::to_string(messages.LeftOut()) +
                                                            " more messages, on stderr only")));
    }
    JsonObject invocation;
    invocation
        .AddBool("executionSuccessful", exitStatus == kExitSuccess || exitStatus == kExitFault)
        .AddNumber("exitCode", exitStatus);
    if (!notifications.empty())
        invocation.Add("toolExecutionNotifications", notifications);
    return invocation;
}

// Line and column are passed on without an offset, so the diagnostic must already count from 1, as
// SARIF does. The region has a start but no end.
JsonObject Location(const JobDiagnostic& diagnostic) {
    JsonObject region;
    region.AddNumber("startLine", static_cast<long long>(diagnostic.line))
        .AddNumber("startColumn", static_cast<long long>(diagnostic.column));
    JsonObject physical;
    physical.Add("artifactLocation", JsonObject().Add("uri", ArtifactUri(diagnostic.file)))
        .Add("region", region);
    return JsonObject().Add("physicalLocation", physical);
}

}  // namespace

std::string SarifLog(const std::vector<JobDiagnostic>& diagnostics, int exitStatus,
                     const Messages& messages) {
    // The distinct codes in order of first appearance. Diagnostics with the codes A, B, A give the
    // list A, B and the rule indexes 0, 1, 0.
    std::vector<std::string> codes;
    for (const JobDiagnostic& diagnostic : diagnostics) {
        if (std::find(codes.begin(), codes.end(), diagnostic.code) == codes.end())
            codes.push_back(diagnostic.code);
    }
    // Built in the order of `codes`, one rule for each, because a result's ruleIndex is a position
    // in this array; sorting or filtering one without the other would point results at the wrong
    // rule.
    std::vector<JsonObject> rules;
    for (const std::string& code : codes) {
        rules.push_back(
            JsonObject().Add("id", code).Add("shortDescription", Message(RuleDescription(code))));
    }
    std::vector<JsonObject> results;
    for (const JobDiagnostic& diagnostic : diagnostics) {
        // The search cannot miss, since the first loop collected the code of every diagnostic, so
        // the index always lies within the rules.
        size_t ruleIndex =
            size_t(std::find(codes.begin(), codes.end(), diagnostic.code) - codes.begin());
        JsonObject result;
        result.Add("ruleId", diagnostic.code)
            .AddNumber("ruleIndex", static_cast<long long>(ruleIndex))
            .Add("level", SeverityName(diagnostic.severity))
            .Add("message", Message(diagnostic.message))
            .Add("locations", std::vector<JsonObject>{Location(diagnostic)});
        if (!diagnostic.notes.empty()) {
            std::vector<JsonObject> related;
            for (const std::string& note : diagnostic.notes) {
                // A fresh location for each note, as the note's text is added to the object itself
                // and must not pile up on a shared one.
                JsonObject location = Location(diagnostic);
                related.push_back(location.Add("message", Message(note)));
            }
            result.Add("relatedLocations", related);
        }
        results.push_back(result);
    }
    // The log is put together from the inside out, each part filled before it is added to the one
    // around it.
    JsonObject driver;
    driver.Add("name", "joblist").Add("version", JOBLIST_VERSION).Add("rules", rules);
    JsonObject run;
    // SARIF wants arrays for invocations and runs, hence the vectors of one element. Results are
    // added even when there are none: an empty array says that the tool ran and found nothing.
    run.Add("tool", JsonObject().Add("driver", driver))
        .Add("invocations", std::vector<JsonObject>{Invocation(exitStatus, messages)})
        .Add("results", results);
    JsonObject log;
    log.Add("$schema", kSarifSchema)
        .Add("version", "2.1.0")
        .Add("runs", std::vector<JsonObject>{run});
    return log.Text();
}

}  // namespace joblist_tool
