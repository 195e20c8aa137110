/*
 * Parses qvvinspect's command line into flags, optional values and bare operands, then picks one
 * command in a fixed order: face finding, redaction, clips, review, timeline or frames, audit, and
 * last verify, hash or the plain package report. Each branch refuses the options that do not
 * belong to it with a usage message and kExitUsage, then hands the values to the command's
 * function, whose status becomes the exit status. A feature built without its library answers with
 * a usage error. Help and version print to standard output and end the run as soon as they are
 * met.
 */
#ifdef QVV_HAVE_CLIPS
#include "cli/ClipCommand.h"
#endif
#include "cli/FindFacesCommand.h"
#include "cli/PackageHashes.h"
#include "cli/RedactCommand.h"
#include "cli/Reports.h"
#include "cli/TimelineReport.h"
#include "common/ProgramVersion.h"
#include "common/WorkFiles.h"
#ifdef QVV_HAVE_REPORT_PDF
#include "cli/ReportPdf.h"
#endif
#ifdef QVV_HAVE_REVIEW_REPORT
#include "cli/DisclosureReport.h"
#include "cli/ReviewReport.h"
#endif

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Writes the synopsis; the lines for clips, the PDF audit report and the review commands appear
// only when those features are compiled in.
void PrintUsage(std::ostream& out)
{
    out << "usage: qvvinspect [--json] PACKAGE_DIR\n"
           "       qvvinspect --hash [--json] PACKAGE_DIR\n"
           "       qvvinspect --verify PACKAGE_DIR\n"
           "       qvvinspect --timeline [--json] PACKAGE_DIR_OR_FILE\n"
           "       qvvinspect --frames [--json] FILE\n"
           "       qvvinspect --audit FILE.qvva [--filter LABEL] [--print] [--json]\n"
#ifdef QVV_HAVE_REPORT_PDF
           "       qvvinspect --audit FILE.qvva [--filter LABEL] --report OUT.pdf [--package PACKAGE_DIR]\n"
           "                  [--no-record]\n"
#endif
#ifdef QVV_HAVE_CLIPS
           "       qvvinspect --clip FILE --from A --to B --out OUT [--captions "
           "clock,camera,frame,name]\n"
           "                  [--camera NAME] [--package PACKAGE_DIR] [--no-record]\n"
           "                  (OUT: .mp4 with --captions; without, the recording's own container's\n"
           "                  extension, .mkv where it goes into Matroska)\n"
#endif
           "       qvvinspect --redact FILE --plan PLAN.json --out OUT.mp4 [--accept-suggested]\n"
           "                  [--package PACKAGE_DIR] [--no-record]\n"
           "       qvvinspect --find-faces FILE [--plates] [--from A --to B] --out PLAN.json\n"
           "                  [--package PACKAGE_DIR]\n"
#ifdef QVV_HAVE_REVIEW_REPORT
           "       qvvinspect --review PACKAGE_DIR --report OUT.pdf [--reviewer NAME] [--no-record]\n"
           "       qvvinspect --review PACKAGE_DIR --disclosures [--json] [--check]\n"
#endif
           "       qvvinspect --help | --version\n"
#if defined(QVV_HAVE_CLIPS) || defined(QVV_HAVE_REVIEW_REPORT)
           "\n"
           "A clip, a review report, an audit report or a redacted copy is entered in its\n"
           "package's disclosure record (kept with the review, outside the package).\n"
           "--no-record leaves it out: only for an output that is not disclosed.\n"
           "--disclosures lists the record, newest first;\n"
           "--check hashes each output again (status 1 when one has changed or is gone).\n"
#endif
        ;
}

// Reports a usage mistake on standard error, followed by the full synopsis, and gives the status
// main returns for it; every rejected command line goes through here.
int UsageError(std::string_view message)
{
    std::cerr << "qvvinspect: " << message << "\n";
    PrintUsage(std::cerr);
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    // A write past the file-size limit fails and is reported; it never
    // kills the run with its work files left behind.
    IgnoreFileSizeLimitSignal();
    bool json = false;
    bool print = false;
    bool hash = false;
    bool verify = false;
    bool timeline = false;
    bool frames = false;
    // An optional stays empty until its option is seen, so an option given an empty string still
    // counts as present in the checks below. A repeated option keeps its last value.
    std::optional<std::string> auditFile;
    std::optional<std::string> filter;
    std::optional<std::string> report;
    std::optional<std::string> package;
    std::optional<std::string> clip;
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::optional<std::string> clipOut;
    std::optional<std::string> captions;
    std::optional<std::string> camera;
    std::optional<std::string> review;
    std::optional<std::string> reviewer;
    bool disclosures = false;
    bool check = false;
    bool noRecord = false;
    std::optional<std::string> redact;
    std::optional<std::string> plan;
    bool acceptSuggested = false;
    std::optional<std::string> findFaces;
    bool plates = false;
    // Everything that is not an option, in the order given; each command below wants exactly one,
    // or none.
    std::vector<std::string> operands;

    // --help or --version ends the run at once, so arguments after it are not looked at, but an
    // unknown option or a missing value before it still ends the run with a usage error first.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(std::cout);
            return kExitOk;
        }
        if (arg == "--version") {
            std::cout << "qvvinspect (Quorvin Video Player) " << kProgramVersion << "\n";
            return kExitOk;
        }
        if (arg == "--json") {
            json = true;
        } else if (arg == "--print") {
            print = true;
        } else if (arg == "--hash") {
            hash = true;
        } else if (arg == "--verify") {
            verify = true;
        } else if (arg == "--timeline") {
            timeline = true;
        } else if (arg == "--frames") {
            frames = true;
        } else if (arg == "--disclosures") {
            disclosures = true;
        } else if (arg == "--check") {
            check = true;
        } else if (arg == "--no-record") {
            noRecord = true;
        } else if (arg == "--audit" || arg == "--filter" || arg == "--report" || arg == "--package") {
            // The value is always the next argument, even one that starts with '-': --filter
            // --json sets the filter to the text --json. The conditional picks which optional is
            // assigned, since all its branches are lvalues of one type.
            if (i + 1 >= argc)
                return UsageError(std::string(arg) + " needs a value");
            (arg == "--audit"    ? auditFile
             : arg == "--filter" ? filter
             : arg == "--report" ? report
                                 : package) = argv[++i];
        } else if (arg == "--clip" || arg == "--from" || arg == "--to" || arg == "--out" ||
                   arg == "--captions" || arg == "--camera") {
            if (i + 1 >= argc)
                return UsageError(std::string(arg) + " needs a value");
            (arg == "--clip"       ? clip
             : arg == "--from"     ? from
             : arg == "--to"       ? to
             : arg == "--out"      ? clipOut
             : arg == "--captions" ? captions
                                   : camera) = argv[++i];
        } else if (arg == "--accept-suggested") {
            acceptSuggested = true;
        } else if (arg == "--plates") {
            plates = true;
        } else if (arg == "--find-faces") {
            if (i + 1 >= argc)
                return UsageError(std::string(arg) + " needs a value");
            findFaces = argv[++i];
        } else if (arg == "--redact" || arg == "--plan") {
            if (i + 1 >= argc)
                return UsageError(std::string(arg) + " needs a value");
            (arg == "--redact" ? redact : plan) = argv[++i];
        } else if (arg == "--review" || arg == "--reviewer") {
            if (i + 1 >= argc)
                return UsageError(std::string(arg) + " needs a value");
            (arg == "--review" ? review : reviewer) = argv[++i];
        } else if (arg == "--") {
            // After a bare -- every remaining argument is an operand, so a file whose name starts
            // with '-' can still be named.
            for (++i; i < argc; ++i)
                operands.emplace_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + std::string(arg));
        } else {
            operands.emplace_back(arg);
        }
    }

    // The commands are tried in this order and each branch returns, so a later branch can count on
    // the earlier ones' options being absent. --plates alone also lands here and is refused for
    // lacking --find-faces.
    if (findFaces || plates) {
        if (!findFaces || !clipOut)
            return UsageError("--find-faces needs --out");
        // --from, --to and --package may go with face finding; --no-record is refused here.
        if (json || print || hash || verify || timeline || frames || auditFile || filter || report ||
            review || reviewer || clip || captions || camera || redact || plan || acceptSuggested ||
            noRecord || disclosures || check || !operands.empty())
            return UsageError("--find-faces takes only --plates, --from, --to, --out and --package");
        return FindFaces({*findFaces, plates, from, to, *clipOut, package}, std::cout, std::cerr);
    }
    // Any one of --redact, --plan or --accept-suggested starts the redaction checks, so it is
    // refused without the other required values.
    if (redact || plan || acceptSuggested) {
        if (!redact || !plan || !clipOut)
            return UsageError("--redact needs --plan and --out");
        if (json || print || hash || verify || timeline || frames || auditFile || filter || report ||
            review || reviewer || clip || from || to || captions || camera || !operands.empty())
            return UsageError(
                "--redact takes only --plan, --out, --accept-suggested, --package and --no-record");
        // !noRecord: the copy is entered in the disclosure record unless --no-record was given.
        return MakeRedactedCopy({*redact, *plan, *clipOut, acceptSuggested, package, !noRecord}, std::cout,
                                std::cerr);
    }
    // Any clip option brings this branch, so a stray --out, --from or --to with no other command
    // is reported as an incomplete clip rather than passed on.
    if (clip || from || to || clipOut || captions || camera) {
#ifdef QVV_HAVE_CLIPS
        if (!clip || !from || !to || !clipOut)
            return UsageError("--clip needs --from, --to and --out");
        if (json || print || hash || verify || timeline || frames || auditFile || filter || report ||
            review || reviewer || disclosures || check || !operands.empty())
            return UsageError(
                "--clip takes only --from, --to, --out, --captions, --camera, --package and --no-record");
        return MakeClip({*clip, *from, *to, *clipOut, captions, package, camera, !noRecord}, std::cout,
                        std::cerr);
#else
        return UsageError("--clip is not built into this qvvinspect (it needs Qt)");
#endif
    }
    if (review || reviewer) {
#ifdef QVV_HAVE_REVIEW_REPORT
        // --review with --disclosures lists the record instead of writing a report; here --report,
        // --reviewer and --no-record are refused, while --json and --check are allowed.
        if (review && disclosures) {
            if (report || reviewer || noRecord || auditFile || hash || verify || timeline || frames ||
                filter || print || package || !operands.empty())
                return UsageError("--disclosures takes only --json and --check");
            return ListDisclosures(*review, json, check, std::cout, std::cerr);
        }
        // Writing a review report needs both the package folder and --report; --reviewer alone
        // reaches here and is refused for lacking --review.
        if (!review || !report || check || auditFile || hash || verify || timeline || frames || filter ||
            print || json || package || clip || from || to || clipOut || captions || camera ||
            !operands.empty())
            return UsageError("--review takes a package folder, --report and at most --reviewer");
        return WriteReviewReport(*review, *report, reviewer, std::cout, std::cerr, !noRecord);
#else
        return UsageError("--review is not built into this qvvinspect (it needs Qt)");
#endif
    }
    // Reaching here means --review was absent, so these two flags have nothing to act on.
    if (disclosures || check)
        return UsageError("--disclosures and --check go with --review");
    // Clip, redact and review have all returned by now, so the only command left that records an
    // output is --audit with --report; --no-record anywhere else is refused.
    if (noRecord && !(auditFile && report))
        return UsageError("--no-record goes with --clip, --redact, --audit --report or --review --report");

    // Timeline and frames share one check: exactly one operand and no option but --json.
    if (timeline || frames) {
        if (timeline && frames)
            return UsageError("--timeline and --frames go alone");
        if (auditFile || hash || verify || filter || print || report || package)
            return UsageError("--timeline and --frames take no other option but --json");
        if (operands.size() != 1)
            return UsageError(timeline ? "one package folder or video file is needed"
                                       : "one video file is needed");
        return timeline ? InspectTimeline(operands.front(), json, std::cout, std::cerr)
                        : ListFrames(operands.front(), json, std::cout, std::cerr);
    }
    // An audit file rules out the package commands before the audit branch is entered, so the
    // message names the real conflict.
    if (auditFile && (hash || verify))
        return UsageError("--hash and --verify take a package folder, not --audit");
    if (auditFile) {
        if (!operands.empty())
            return UsageError("--audit takes no package folder");
        // With --report the audit goes to a PDF, optionally tied to a package and recorded unless
        // --no-record; without it InspectAudit prints it.
        if (report) {
#ifdef QVV_HAVE_REPORT_PDF
            if (print || json)
                return UsageError("--report takes neither --print nor --json");
            return WriteAuditReportPdf(*auditFile, filter, *report, std::cout, std::cerr, package, !noRecord);
#else
            return UsageError("--report is not built into this qvvinspect (it needs Qt)");
#endif
        }
        // --package has meaning only for the PDF report, so the text audit refuses it.
        if (package)
            return UsageError("--package goes with --report");
        return InspectAudit(*auditFile, filter, print, json, std::cout, std::cerr);
    }
    // No audit file: any audit-only option left over is a usage error.
    if (filter || print || report || package)
        return UsageError("--filter, --print, --report and --package go with --audit");
    // Verify, hash and the default report all take exactly one package folder.
    if (operands.size() != 1)
        return UsageError("one package folder is needed");
    // --verify is checked before --hash, so giving both is a usage error rather than a hash.
    if (verify) {
        if (hash || json)
            return UsageError("--verify takes neither --hash nor --json");
        return VerifyPackage(operands.front(), std::cout, std::cerr);
    }
    if (hash)
        return HashPackage(operands.front(), json, std::cout, std::cerr);
    // With no command option, the one operand gets the package report, plain or as JSON.
    return InspectLibrary(operands.front(), json, std::cout, std::cerr);
}
