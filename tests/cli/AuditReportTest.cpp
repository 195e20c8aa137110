// Runs the real qvvinspect on audit logs written by the tests.

#include "cli/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets its own TempFolder for the logs it writes.
class AuditReportTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const std::string& content)
    {
        return m_folder.File(name, content);
    }

    // The zone is pinned two hours east of UTC.
    static ProgramRun Run(const std::vector<std::string>& arguments)
    {
        // With the zone fixed at UTC+2, 08:00:00Z is reported as 10:00 and 18:30:05Z as 20:30.
        return Inspect(arguments, {{"TZ", "XXX-2"}});
    }

    static std::string Entry(const std::string& action, const std::string& event, const std::string& time,
                             const std::string& detail)
    {
        // detail is pasted in raw, so callers can pass character references such as &#10;, which
        // the XML parser turns into characters.
        return "<entry action=\"" + action + "\" event=\"" + event + "\" dateTime=\"" + time +
               "\" userName=\"Alice\" user2Name=\"Bob\">" + detail + "</entry>\n";
    }

    TempFolder m_folder;
};

TEST_F(AuditReportTest, PrintsTheRowsAsJson)
{
    const std::string log =
        Write("log.qvva", "<qvva recordingEventID=\"RE-7\">\n" +
                              Entry("ImportRE", "A", "2015-06-01T08:00:00Z", "Imported") +
                              Entry("ExportRE", "A", "2015-06-01T18:30:05Z", "Exported") +
                              Entry("REViewUser", "B", "2015-06-02T10:00:00Z", "Seen") + "</qvva>\n");
    const ProgramRun result = Run({"--audit", log, "--json"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // Entries group by event. A's export and import share one group, headed by the export's time
    // and listing the export before the import. B's lone view is headed "All Views", so
    // shownGroups is 2 with two headings.
    EXPECT_EQ(result.out,
              "{\"recordingEventID\":\"RE-7\",\"loaded\":true,\"shownGroups\":2,\"rows\":["
              "{\"kind\":\"heading\",\"text\":\"Export : 06/01/2015 20:30\"},"
              "{\"kind\":\"entry\",\"icon\":2,\"action\":\"Export\",\"time\":\"06/01/2015 20:30\","
              "\"user\":\"Alice\",\"user2\":\"Bob\"},"
              "{\"kind\":\"detail\",\"text\":\"Exported\",\"height\":20},"
              "{\"kind\":\"entry\",\"icon\":0,\"action\":\"Import\",\"time\":\"06/01/2015 10:00\","
              "\"user\":\"Alice\",\"user2\":\"Bob\"},"
              "{\"kind\":\"detail\",\"text\":\"Imported\",\"height\":20},"
              "{\"kind\":\"heading\",\"text\":\"All Views\"},"
              "{\"kind\":\"entry\",\"icon\":6,\"action\":\"View\",\"time\":\"06/02/2015 12:00\","
              "\"user\":\"Alice\",\"user2\":\"Bob\"},"
              "{\"kind\":\"detail\",\"text\":\"Seen\",\"height\":20}]}\n");
}

TEST_F(AuditReportTest, TextShowsAHostileIdentifierEscapedAndJsonKeepsIt)
{
    // A line break or an escape character in the identifier would forge
    // report lines or drive the terminal.
    const std::string log =
        Write("hostile.qvva", "<qvva recordingEventID=\"RE&#10;Loaded: yes&#27;[2J\">\n" +
                                  Entry("ImportRE", "A", "2015-06-01T08:00:00Z", "Imported") + "</qvva>\n");
    const ProgramRun text = Run({"--audit", log});
    EXPECT_EQ(text.status, 0);
    // In text output, the decoded line break and escape character are shown as the visible
    // sequences \n and \033, so they cannot start a new line or reach the terminal.
    EXPECT_NE(text.out.find("Recording event ID: RE\\nLoaded: yes\\033[2J\n"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find('\033'), std::string::npos);
    const ProgramRun json = Run({"--audit", log, "--json"});
    EXPECT_NE(json.out.find("\"recordingEventID\":\"RE\\nLoaded: yes\\u001b[2J\""), std::string::npos) << json.out;
}

TEST_F(AuditReportTest, FiltersAndPrintHeightsChangeTheRows)
{
    const std::string longText(250, 'x');
    const std::string log =
        Write("log.qvva", "<qvva recordingEventID=\"RE-8\">\n" +
                              Entry("ImportRE", "A", "2015-06-01T08:00:00Z", longText) +
                              Entry("ExportRE", "B", "2015-06-02T08:00:00Z", "B") +
                              Entry("ImportRE", "", "2015-05-01T08:00:00Z", "quirk") + "</qvva>\n");
    const ProgramRun screen = Run({"--audit", log, "--json", "--filter", "Import"});
    EXPECT_EQ(screen.status, 0);
    // Filtering on Import drops B's group and keeps A's and the event-less group, giving 2.
    EXPECT_NE(screen.out.find("\"shownGroups\":2"), std::string::npos) << screen.out;
    EXPECT_NE(screen.out.find("\"height\":45"), std::string::npos) << screen.out;
    EXPECT_EQ(screen.out.find("\"text\":\"B\""), std::string::npos) << screen.out;
    // The first group has no event and so no heading; the grid ends with an empty row.
    EXPECT_NE(screen.out.find("\"rows\":[{\"kind\":\"entry\",\"icon\":0,\"action\":\"Import\",\"time\":"
                              "\"05/01/2015 10:00\""),
              std::string::npos)
        << screen.out;
    // The long detail's row has the screen height 45 here; under --print the same row has 36, and
    // all three groups are shown.
    EXPECT_NE(screen.out.find("\"height\":45},{\"kind\":\"empty\"}]}\n"), std::string::npos) << screen.out;

    const ProgramRun print = Run({"--audit", log, "--json", "--print"});
    EXPECT_EQ(print.status, 0);
    EXPECT_NE(print.out.find("\"shownGroups\":3"), std::string::npos) << print.out;
    EXPECT_NE(print.out.find("\"height\":36"), std::string::npos) << print.out;

    const ProgramRun none = Run({"--audit", log, "--json", "--filter", "Cloud Uploaded"});
    EXPECT_EQ(none.status, 0);
    // A filter matching nothing is not an error: status 0 with an empty row list.
    EXPECT_EQ(none.out, "{\"recordingEventID\":\"RE-8\",\"loaded\":true,\"shownGroups\":0,\"rows\":[]}\n");
}

TEST_F(AuditReportTest, ALogThatIsNotAvailableIsReportedWithItsReason)
{
    const std::string good =
        "<qvva recordingEventID=\"RE-9\">" + Entry("ExportRE", "A", "2015-06-01T08:00:00Z", "x");
    const std::string early =
        Write("early.qvva", good + Entry("ExportRE", "A", "1969-12-31T23:59:59Z", "x") + "</qvva>");
    // The offset is that of the element's name, just past its "<".
    const ProgramRun json = Run({"--audit", early, "--json"});
    EXPECT_EQ(json.status, 0);
    // Entry 2 begins right where good ends, so its "<" is at byte good.size() and its name at
    // good.size() + 1.
    EXPECT_EQ(json.out, "{\"recordingEventID\":\"RE-9\",\"loaded\":false,\"error\":\"entry 2 at byte " +
                            std::to_string(good.size() + 1) +
                            ": Cannot convert dates prior to Jan 1, 1970\",\"shownGroups\":0,\"rows\":[]}\n");

    const std::string broken = Write("broken.qvva", "<qvva recordingEventID=\"RE-9\"><entry>");
    const ProgramRun text = Run({"--audit", broken});
    EXPECT_EQ(text.status, 0);
    // A log that fails to load still exits with status 0; the reason and zero rows are printed
    // instead.
    EXPECT_NE(text.out.find("Loaded: no"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Reason: at byte 36: not well-formed XML: Start-end tags mismatch\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Rows: 0"), std::string::npos) << text.out;
}

TEST_F(AuditReportTest, MissingFilesAndUnknownLabelsAreErrors)
{
    const std::string log = Write("log.qvva", "<qvva/>");
    const std::string missing = m_folder.Path("missing.qvva");
    const std::vector<std::vector<std::string>> cases = {
        {"--audit", missing},
        {"--audit", missing, "--json"},
        {"--audit", m_folder.Path("")},
        {"--audit", log, "--filter", "show all"},
        {"--audit", log, "--filter", "ExportRE", "--json"},
    };
    for (const auto& arguments : cases) {
        const ProgramRun result = Run(arguments);
        // Status 2 for a missing file, a folder or an unknown filter label. Labels are the shown
        // names, so the raw action "ExportRE" is refused too.
        EXPECT_EQ(result.status, 2) << arguments[1];
        EXPECT_EQ(result.out, "") << arguments[1];
        ASSERT_FALSE(result.err.empty());
        // stderr holds exactly one line: its first newline is its last byte.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

TEST_F(AuditReportTest, TextAndJsonStayReadableWithOddBytes)
{
    const std::string log = Write(
        "odd.qvva", "<qvva recordingEventID=\"R\xff\">" +
                        Entry("ExportRE", "A", "2015-06-01T08:00:00Z", "line one&#10;line \"two\"\xc3\x28") +
                        "</qvva>");
    const ProgramRun json = Run({"--audit", log, "--json"});
    EXPECT_EQ(json.status, 0);
    // The invalid byte \xff in the identifier is replaced by U+FFFD (EF BF BD) so the JSON stays
    // valid UTF-8.
    EXPECT_NE(json.out.find("\"recordingEventID\":\"R\xEF\xBF\xBD\""), std::string::npos) << json.out;
    // In the detail, \xc3 without a valid follow-up byte becomes U+FFFD while "(" is kept, and the
    // quotes and line break are JSON-escaped.
    EXPECT_NE(json.out.find("\"text\":\"line one\\nline \\\"two\\\"\xEF\xBF\xBD(\""), std::string::npos)
        << json.out;

    const ProgramRun text = Run({"--audit", log});
    EXPECT_EQ(text.status, 0);
    // One group gives three rows, numbered from 0: heading, entry, detail.
    EXPECT_NE(text.out.find("Shown groups: 1\nRows: 3\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("0\theading\t\"Export : 06/01/2015 10:00\"\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("2\tdetail\theight 20\t\"line one\\nline"), std::string::npos) << text.out;
}

} // namespace
