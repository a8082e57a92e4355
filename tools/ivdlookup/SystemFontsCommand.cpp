// ivdlookup fonts --system: every installed face with IVS selectors as the plug-in sees it, with
// the names GDI knows it by, the name DirectWrite converts it back to, whether the plug-in takes
// it as its image font under each name, and its counts per collection of the sequence file.
#include "tools/ivdlookup/ToolCommands.h"

#include "tools/ivdlookup/FontReport.h"
#include "tools/ivdlookup/SystemFonts.h"

namespace glyphwell::tools {

namespace {

std::string Verdict(bool accepted) {
    return accepted ? "accepted" : "NOT accepted";
}

// Reads the sequence table through ReportFont, so the caller must hold the table's lock;
// RunSystemFonts takes it shared before the first call. The totals are passed in because they are
// the same for each face.
std::string FaceText(const SystemFace& face, const IvdSequenceTable& table,
                     const std::map<std::string, CollectionCount>& totals) {
    std::string out = face.listedName + "\n";
    out += "  image font under this name: " + Verdict(face.listedNameAccepted) + "\n";
    out += "  GDI names:";
    // DescribeFace leaves the list empty when DirectWrite finds no match for the listed name. The
    // converted name is then empty too, so "none given" here comes with "(no name)" below.
    if (face.gdiNames.empty()) {
        out += " none given";
    }
    out += "\n";
    for (const FaceNameVerdict& name : face.gdiNames) {
        out += "    " + name.name + " (" + name.locale + "): " + Verdict(name.accepted) + "\n";
    }
    out += "  DirectWrite converts it back to: " +
           (face.convertedName.empty() ? std::string("(no name)") : face.convertedName) + "\n";
    const FontReport report = ReportFont(face.coverage, table, totals);
    out += "  covered pairs: " + std::to_string(report.sequences) + "\n";
    for (const auto& [name, count] : report.collections) {
        out += "    " + name + ": " + std::to_string(count.covered) + " of " +
               std::to_string(count.registered) + "\n";
    }
    if (report.unregistered != 0) {
        out += "    not registered: " + std::to_string(report.unregistered) + "\n";
    }
    return out;
}

} // namespace

int RunSystemFonts(const IvdSequenceTable& table, const SystemFontSource* source,
                   ToolOutput& output) {
    if (source == nullptr) {
        Complain(output, "fonts --system looks at the fonts through GDI and DirectWrite, as the "
                         "plug-in does: run ivdlookup.exe on Windows (here give the font "
                         "folders: ivdlookup fonts DIR)");
        return kExitTrouble;
    }
    SystemFontReport report;
    std::string error;
    // On failure only the reason is printed, since the report may be half filled: Collect can
    // already have set the locale and code page by then.
    if (!source->Collect(report, error)) {
        Complain(output, "the installed fonts cannot be looked at: " + error);
        return kExitTrouble;
    }
    output.Out("locale " + report.locale + ", code page " + std::to_string(report.codePage) + "\n");
    // Taken after the fonts are collected, which needs no table, and held to the end because the
    // totals and each FaceText read it.
    const SharedLockGuard guard(table.Lock());
    const auto totals = CollectionTotals(table);
    bool anyRefused = false;
    for (const SystemFace& face : report.faces) {
        output.Out(FaceText(face, table, totals));
        // Only the listed name counts here. A face refused under one of its other GDI names shows
        // that in its own lines but does not bring up the closing hint.
        anyRefused = anyRefused || !face.listedNameAccepted;
    }
    // The first number is counted before the filter for IVS selectors and the second after it, so
    // 40 enumerated faces of which 2 are kept give "40 Japanese faces, 2 faces with IVS
    // selectors".
    output.Out(Plural(report.enumerated, "Japanese face", "Japanese faces") + ", " +
               Plural(report.faces.size(), "face", "faces") + " with IVS selectors\n");
    if (report.faces.empty()) {
        output.Out("No installed Japanese font lists IVS selectors: the panel can show images only "
                   "with a font that has them (IPAmj Mincho, HanaMinA, Noto Serif CJK JP).\n");
    } else if (anyRefused) {
        output.Out("A face NOT accepted under its listed name gives an empty panel when it is the "
                   "image font: please report this output.\n");
    }
    // Refused faces are a finding for the reader, not a failure of the command, so the status
    // stays clean.
    return kExitClean;
}

} // namespace glyphwell::tools
