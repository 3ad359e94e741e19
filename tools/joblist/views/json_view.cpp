/*
 * Turns the records of an analysis into JSON objects, each function handling one kind of record
 * and building nested ones from smaller objects. No state is kept between calls, so they can be
 * used in any order. A value that a record lacks is written as null under its usual key, which
 * lets a reader tell "not known" from zero, false or an empty list.
 */
#include "views/json_view.h"

#include "support/result_codes.h"
#include "views/line_words.h"

namespace joblist_tool {
namespace {

// Covers only the lines that were kept, in their order; AddLines puts the count of the others
// beside them.
std::vector<JsonObject> LinesJson(const KeptLines& kept) {
    std::vector<JsonObject> lines;
    for (size_t i = 0; i < kept.Size(); ++i)
        lines.push_back(LineJson(kept.At(i)));
    return lines;
}

}  // namespace

// Callers add their own fields to the object returned. Nested objects, such as the entries of
// check's "files", do not start from here and carry no version of their own.
JsonObject JsonReport(const std::string& command) {
    JsonObject report;
    report.AddNumber("schemaVersion", kJsonSchemaVersion).Add("command", command);
    return report;
}

JsonObject DiagnosticJson(const JobDiagnostic& diagnostic) {
    JsonObject json;
    json.Add("file", diagnostic.file)
        .AddNumber("line", static_cast<long long>(diagnostic.line))
        .AddNumber("column", static_cast<long long>(diagnostic.column));
    json.Add("severity", SeverityName(diagnostic.severity)).Add("code", diagnostic.code);
    return json.Add("message", diagnostic.message).Add("notes", diagnostic.notes);
}

std::vector<JsonObject> WarningsJson(const std::vector<JobDiagnostic>& diagnostics) {
    std::vector<JsonObject> warnings;
    for (const JobDiagnostic& diagnostic : diagnostics) {
        // Selects by exclusion, so a severity other than kError passes. An error, a warning and a
        // note give two objects, in the order they came.
        if (diagnostic.severity != Severity::kError)
            warnings.push_back(DiagnosticJson(diagnostic));
    }
    return warnings;
}

JsonObject FaultJson(const FaultyLine& fault) {
    JsonObject json;
    json.AddNumber("line", fault.line).AddNumber("libraryLine", fault.libraryLine);
    json.AddNumber("result", fault.result).Add("resultName", ResultName(fault.result));
    json.Add("meaning", ResultMeaning(fault.result));
    // "fileLine", "column" and "text" stand or fall together: the column comes from the
    // diagnostic, yet without a piece of the file to count it in it is null as well.
    if (fault.piece) {
        json.AddNumber("fileLine", static_cast<long long>(fault.piece->fileLine))
            .AddNumber("column", static_cast<long long>(fault.diagnostic.column))
            .Add("text", PieceLineText(*fault.piece));
    } else {
        json.AddNull("fileLine").AddNull("column").AddNull("text");
    }
    // The message and notes do not depend on the piece, so a fault that cannot be placed in the
    // file still says what is wrong.
    return json.Add("message", fault.diagnostic.message).Add("notes", fault.diagnostic.notes);
}

JsonObject LineJson(const LineRecord& record) {
    JsonObject line;
    line.AddNumber("line", record.line);
    AddFileLine(line, record.piece.fileLine);
    line.AddNumber("column", static_cast<long long>(record.piece.firstColumn));
    line.Add("text", PieceLineText(record.piece));
    line.AddNumber("result", record.result).Add("resultName", ResultName(record.result));
    std::vector<JsonObject> targets;
    for (const LineTarget& target : record.targets) {
        JsonObject json;
        json.Add("nc", target.nc);
        // A negative channel means that none is given; zero is written as a number. So -1 becomes
        // null, and 0 and 2 stay 0 and 2.
        if (target.channel >= 0)
            json.AddNumber("channel", target.channel);
        else
            json.AddNull("channel");
        targets.push_back(json);
    }
    line.Add("targets", targets);
    // The switch has a meaning only once the target was resolved. Writing false for an unresolved
    // line would claim that it was looked up.
    if (record.resolved)
        line.AddBool("machineSwitch", record.machineSwitch);
    else
        line.AddNull("machineSwitch");
    if (record.path.empty())
        line.AddNull("path");
    else
        line.Add("path", record.path);
    std::vector<JsonObject> questions;
    for (const ServiceQuestion& question : record.questions) {
        questions.push_back(JsonObject()
                                .Add("service", question.service)
                                .Add("question", question.question)
                                .Add("answer", question.answer));
    }
    line.Add("questions", questions).Add("commands", record.commands);
    std::vector<JsonObject> notes;
    // The code is there for programs to compare and the text for people to read; both are derived
    // from the same note, so they cannot disagree.
    for (LineNote note : record.notes)
        notes.push_back(
            JsonObject().Add("code", LineNoteCode(note)).Add("text", LineNoteText(note)));
    return line.Add("notes", notes);
}

// Returns the object it was given, so that calls can be chained. A caller that returns the result
// by value, as ReceiptJson does with its local object, hands out a copy and not a reference to
// something gone.
JsonObject& AddFileLine(JsonObject& json, size_t fileLine) {
    if (fileLine != 0)
        return json.AddNumber("fileLine", static_cast<long long>(fileLine));
    return json.AddNull("fileLine");
}

JsonObject ReceiptJson(const NcReceipt& receipt) {
    const SentCommand& sent = receipt.command;
    JsonObject json;
    json.Add("kind", SentKindName(sent.kind)).Add("program", sent.program);
    // The same rule as for a line's targets: a negative channel is null.
    if (sent.channel >= 0)
        json.AddNumber("channel", sent.channel);
    else
        json.AddNull("channel");
    json.AddBool("disk", sent.disk);
    return AddFileLine(json, receipt.fileLine);
}

JsonObject NcSummaryJson(const NcSummary& summary) {
    std::vector<JsonObject> ncs;
    for (const NcShare& share : summary.ncs) {
        std::vector<JsonObject> commands;
        // "line" is added here and is not part of ReceiptJson, whose own "fileLine" is the line in
        // the job list's file. The two numbers can differ, and "fileLine" can be null.
        for (const NcReceipt& receipt : share.commands)
            commands.push_back(ReceiptJson(receipt).AddNumber("line", receipt.line));
        // "nc" holds the name as recorded, for matching against a line's targets; "named" holds
        // the wording for display.
        ncs.push_back(JsonObject()
                          .Add("nc", share.nc)
                          .Add("named", NcNamed(share.nc))
                          .Add("commands", commands));
    }
    JsonObject json;
    json.Add("ncs", ncs).AddNumber("commandLines", static_cast<long long>(summary.commandLines));
    return json.AddNumber("linesLeftOut", static_cast<long long>(summary.linesLeftOut));
}

// An analysis that kept no lines still gives a list and a count. Only a null pointer gives null
// for both, so "nothing kept" and "not analysed" remain distinct.
void AddLines(JsonObject& json, const KeptLines* lines) {
    if (lines != nullptr) {
        json.Add("lines", LinesJson(*lines));
        json.AddNumber("linesLeftOut", static_cast<long long>(lines->leftOut));
    } else {
        json.AddNull("lines").AddNull("linesLeftOut");
    }
}

}  // namespace joblist_tool
