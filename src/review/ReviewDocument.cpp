/*
 * Writes a review (package identity plus markers) as indented JSON tagged with a format name and
 * version, and reads it back with strict field checks. It also exports markers as CSV and reads a
 * review file under a size limit. Reading fills a separate document and replaces the caller's only
 * once every marker is read, so a failed read leaves it untouched. FieldReader keeps only the
 * first bad field in the caller's error string, so fields can all be pulled before one check.
 */
#include "review/ReviewDocument.h"

#include "common/FileSystemText.h"
#include "common/SmallFile.h"
#include "library/CClockTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>

#include <fcntl.h>

#include <cerrno>

namespace {

// Both are written into every review and checked on reading. A file with another name or version
// is refused.
constexpr const char* kFormatName = "qvvplayer-review";
constexpr int kFormatVersion = 1;

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

const char* ScopeName(MarkerScope scope)
{
    return scope == MarkerScope::event ? "event" : "file";
}

QJsonObject MomentToJson(const MarkerMoment& moment)
{
    QJsonObject object;
    object["frame"] = moment.frame;
    object["mediaTimeMs"] = moment.mediaTimeMs;
    // With no clock time, clockTimeUs is left out rather than written as null, and OptionalInteger
    // reads its absence back as none.
    if (moment.clockTimeUs) {
        object["clockTimeUs"] = *moment.clockTimeUs;
        // For a reader of the file; the count above is what is read back.
        object["clockTime"] = Q(CClockTime::Format(*moment.clockTimeUs));
    }
    object["clockSource"] = Q(moment.clockSource);
    return object;
}

QJsonObject MarkerToJson(const Marker& marker)
{
    QJsonObject object;
    object["id"] = Q(marker.id);
    object["file"] = Q(marker.file);
    object["sha256"] = Q(marker.fileSha256);
    object["camera"] = Q(marker.camera);
    object["event"] = Q(marker.event);
    // On reading, any value but "event", including none, gives file scope.
    object["scope"] = ScopeName(marker.scope);
    object["frameCount"] = marker.frameCount;
    object["start"] = MomentToJson(marker.start);
    if (marker.end)
        object["end"] = MomentToJson(*marker.end);
    object["title"] = Q(marker.title);
    object["note"] = Q(marker.note);
    object["author"] = Q(marker.author);
    object["created"] = Q(marker.created);
    return object;
}

// Reads the fields of one object, noting the first that is missing or of
// the wrong kind.
class FieldReader {
  public:
    // Holds references: the object and the error string must outlive the reader.
    FieldReader(const QJsonObject& object, std::string& error) : m_object(object), m_error(error) {}

    std::string Text(const char* name, bool bRequired = true)
    {
        const QJsonValue value = m_object.value(QLatin1String(name));
        if (value.isString())
            return value.toString().toStdString();
        // An optional field may be absent, but if present it must still be a string.
        if (bRequired || !value.isUndefined())
            Fail(name, "a text");
        return {};
    }

    long long Integer(const char* name, long long nMin)
    {
        const QJsonValue value = m_object.value(QLatin1String(name));
        // A whole number within range; a fraction or a huge number is not
        // read as a neighbouring one.
        const long long n = value.toInteger(nMin - 1);
        if (!value.isDouble() || n < nMin || static_cast<double>(n) != value.toDouble())
            Fail(name, "a whole number");
        return n;
    }

    std::optional<long long> OptionalInteger(const char* name)
    {
        // Absent means no value. A key that is present, even as null, must be a whole number of at
        // least 0.
        if (!m_object.contains(QLatin1String(name)))
            return std::nullopt;
        return Integer(name, 0);
    }

    bool Ok() const { return m_error.empty(); }

  private:
    void Fail(const char* name, const char* kind)
    {
        // Only the first failure is kept, so the message names the earliest bad field in reading
        // order.
        if (m_error.empty())
            m_error = std::string("\"") + name + "\" is not " + kind;
    }

    const QJsonObject& m_object;
    std::string& m_error;
};

bool MomentFromJson(const QJsonValue& value, MarkerMoment& moment, std::string& error)
{
    if (!value.isObject()) {
        error = "a marker's moment is not an object";
        return false;
    }
    const QJsonObject object = value.toObject();
    FieldReader reader(object, error);
    // Frames are numbered from 1, so a frame of 0 is refused.
    moment.frame = reader.Integer("frame", 1);
    moment.mediaTimeMs = reader.Integer("mediaTimeMs", 0);
    moment.clockTimeUs = reader.OptionalInteger("clockTimeUs");
    moment.clockSource = reader.Text("clockSource", false);
    return reader.Ok();
}

bool MarkerFromJson(const QJsonValue& value, Marker& marker, std::string& error)
{
    if (!value.isObject()) {
        error = "a marker is not an object";
        return false;
    }
    const QJsonObject object = value.toObject();
    FieldReader reader(object, error);
    marker.id = reader.Text("id");
    marker.file = reader.Text("file");
    marker.fileSha256 = reader.Text("sha256");
    marker.camera = reader.Text("camera", false);
    marker.event = reader.Text("event", false);
    const std::string strScope = reader.Text("scope", false);
    marker.scope = strScope == "event" ? MarkerScope::event : MarkerScope::file;
    marker.frameCount = reader.Integer("frameCount", 0);
    marker.title = reader.Text("title");
    marker.note = reader.Text("note", false);
    marker.author = reader.Text("author", false);
    marker.created = reader.Text("created", false);
    if (!reader.Ok())
        return false;
    // Empty strings pass the type checks and are caught here.
    if (marker.id.empty() || marker.file.empty()) {
        error = "a marker names no file";
        return false;
    }
    if (!MomentFromJson(object.value("start"), marker.start, error))
        return false;
    // The end is optional, but a malformed one fails the whole marker.
    if (object.contains("end")) {
        MarkerMoment end;
        if (!MomentFromJson(object.value("end"), end, error))
            return false;
        marker.end = end;
    }
    return true;
}

// A CSV cell: quoted when it holds a separator, a quote or a line break,
// and kept from being read as a formula.
std::string CsvCell(const std::string& text)
{
    std::string cell = text;
    // A leading =, +, -, @, tab or carriage return gets an apostrophe so a spreadsheet reads the
    // cell as text. For example, "-3 dB" becomes "'-3 dB".
    if (!cell.empty() && std::string("=+-@\t\r").find(cell.front()) != std::string::npos)
        cell.insert(cell.begin(), '\'');
    // Quoting is decided after the apostrophe is added. Inner quotes are doubled, so a"b becomes
    // "a""b".
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string MediaTimeText(long long nMs)
{
    char text[32];
    // Hours do not wrap at 24: 90061001 ms gives 25:01:01.001.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", nMs / 3600000, nMs / 60000 % 60,
                  nMs / 1000 % 60, nMs % 1000);
    return text;
}

void AddMomentCells(std::vector<std::string>& cells, const std::optional<MarkerMoment>& moment)
{
    if (!moment) {
        // A moment fills four cells, so a marker without an end gets four empty ones. That keeps
        // every row at the header's sixteen columns.
        cells.insert(cells.end(), 4, std::string());
        return;
    }
    cells.push_back(std::to_string(moment->frame));
    cells.push_back(MediaTimeText(moment->mediaTimeMs));
    cells.push_back(moment->clockTimeUs ? CClockTime::Format(*moment->clockTimeUs) : std::string());
    cells.push_back(moment->clockSource);
}

} // namespace

std::string ReviewToJson(const ReviewDocument& review)
{
    QJsonObject package;
    package["identity"] = Q(review.packageIdentity);
    package["identitySource"] = Q(review.identitySource);
    package["name"] = Q(review.packageName);
    QJsonArray markers;
    for (const Marker& marker : review.markers)
        markers.append(MarkerToJson(marker));
    QJsonObject root;
    root["format"] = kFormatName;
    root["version"] = kFormatVersion;
    root["package"] = package;
    root["markers"] = markers;
    return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

bool ReviewFromJson(const std::string& text, ReviewDocument& review, std::string& error)
{
    // Checked before parsing, so an oversized text is refused without building a JSON tree.
    if (text.size() > kMaxReviewFileBytes) {
        error = "it is larger than a review can be";
        return false;
    }
    QJsonParseError parseError;
    // fromRawData wraps the string's bytes without copying, so text must stay alive through the
    // parse.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = "it is not JSON (" + parseError.errorString().toStdString() + " at byte " +
                std::to_string(parseError.offset) + ")";
        return false;
    }
    // For an array document, object() is empty, so the format test refuses it as well.
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value("format").toString() != QLatin1String(kFormatName)) {
        error = "it is not a review of this program";
        return false;
    }
    // A missing or non-integer version reads as -1 and is refused, as is any other number.
    if (root.value("version").toInteger(-1) != kFormatVersion) {
        error = "it is a review in a form this version does not know";
        return false;
    }
    // A missing package object reads as empty, so the required identity then fails with its own
    // message.
    const QJsonObject package = root.value("package").toObject();
    ReviewDocument read;
    FieldReader reader(package, error);
    read.packageIdentity = reader.Text("identity");
    read.identitySource = reader.Text("identitySource", false);
    read.packageName = reader.Text("name", false);
    if (!reader.Ok())
        return false;
    const QJsonValue markers = root.value("markers");
    if (!markers.isArray()) {
        error = "it holds no list of markers";
        return false;
    }
    for (const QJsonValue& value : markers.toArray()) {
        Marker marker;
        if (!MarkerFromJson(value, marker, error)) {
            // Markers are numbered from 1 in the message: the third gives "marker 3: ...".
            error = "marker " + std::to_string(read.markers.size() + 1) + ": " + error;
            return false;
        }
        read.markers.push_back(std::move(marker));
    }
    review = std::move(read);
    return true;
}

std::string MarkersToCsv(const std::vector<Marker>& markers)
{
    // Rows end in CRLF. The header's order must match the order the cells are built in below.
    std::string csv = "camera,file,sha256,frame count,frame,media time,clock time,clock source,end frame,"
                      "end media time,end clock time,end clock source,title,note,author,created\r\n";
    for (const Marker& marker : markers) {
        std::vector<std::string> cells{marker.camera, marker.file, marker.fileSha256,
                                       std::to_string(marker.frameCount)};
        AddMomentCells(cells, marker.start);
        AddMomentCells(cells, marker.end);
        cells.insert(cells.end(), {marker.title, marker.note, marker.author, marker.created});
        for (std::size_t i = 0; i < cells.size(); ++i)
            csv += (i == 0 ? "" : ",") + CsvCell(cells[i]);
        csv += "\r\n";
    }
    return csv;
}

// Returns empty on success, with the content moved into strContent. Otherwise it returns a reason
// for the user, and strContent is not touched.
std::string ReadReviewText(const std::string& strPath, std::string& strContent, bool bFollowLink)
{
    // Unless bFollowLink is set, O_NOFOLLOW makes a link as the last path component be refused
    // rather than read.
    SmallFile file = ReadSmallFile(strPath, kMaxReviewFileBytes, bFollowLink ? 0 : O_NOFOLLOW);
    if (file.IsRead()) {
        strContent = std::move(file.strContent);
        return {};
    }
    // The size is named in the message only when ReadSmallFile reported one.
    return file.Reason(file.nSize > 0
                           ? "it is larger than a review can be (" + std::to_string(file.nSize) + " bytes)"
                           : "it is larger than a review can be");
}
