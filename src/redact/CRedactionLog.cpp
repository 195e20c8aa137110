/*
 * Reads back a redaction log as LogText writes it. Parse requires the source, frames and regions
 * parts and their texts, and allows the other texts to be left out. It turns frame numbers counted
 * from 1 into numbers from 0, checks that each region's keys lie inside its span and fall on
 * distinct frames, and keeps sound ranges and notes as text. LogFields checks one JSON object at a
 * time and keeps only its first fault, so each error names the first member that failed.
 */
#include "redact/CRedactionLog.h"

#include "common/SmallFile.h"
#include "redact/CRedactionPlan.h"
#include "redact/PlanJson.h"

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Past any frame a recording has; beyond it a number is no frame.
constexpr double kMaxWhole = 1e9;

// The members of one object of the log, the first fault kept.
class LogFields {
  public:
    // strError is shared with the caller and with any nested LogFields made by Box, so a fault in
    // a box also lands in the outer error.
    LogFields(const PlanJson& object, std::string& strError) : m_object(object), m_strError(strError) {}

    // A text the log must hold.
    bool Text(const char* pName, std::string& strOut)
    {
        const PlanJson* pValue = m_object.Member(pName);
        if (pValue == nullptr || pValue->kind != PlanJson::Kind::string)
            return Fail(pName, "needs a text");
        strOut = pValue->strValue;
        return true;
    }
    // A text the log may leave out (then empty).
    bool MaybeText(const char* pName, std::string& strOut)
    {
        // An absent member succeeds and leaves strOut as it was. A member that is present but not
        // text fails like a required one.
        return m_object.Member(pName) == nullptr || Text(pName, strOut);
    }
    bool Whole(const char* pName, long long& nOut)
    {
        // A number must be whole and at most 1e9 in size. Example: 12.5 and 2e9 both fail. This
        // bound also keeps the later casts to int in range.
        const PlanJson* pValue = m_object.Member(pName);
        if (pValue == nullptr || pValue->kind != PlanJson::Kind::number ||
            pValue->fValue != std::floor(pValue->fValue) || std::fabs(pValue->fValue) > kMaxWhole)
            return Fail(pName, "needs a whole number");
        nOut = static_cast<long long>(pValue->fValue);
        return true;
    }
    bool Flag(const char* pName, bool& bOut)
    {
        const PlanJson* pValue = m_object.Member(pName);
        // An absent flag leaves bOut unchanged, so the default set on the key or region stands.
        if (pValue == nullptr)
            return true;
        if (pValue->kind != PlanJson::Kind::boolean)
            return Fail(pName, "needs true or false");
        bOut = pValue->bValue;
        return true;
    }
    // One of the names an enumeration's values are written with.
    template <typename T>
    bool Named(const char* pName, std::initializer_list<T> values, const char* (*name)(T), T& out)
    {
        std::string strText;
        if (!Text(pName, strText))
            return false;
        // A value is accepted only when it equals one of the given values' written names exactly;
        // case is not ignored.
        for (const T value : values)
            if (strText == name(value)) {
                out = value;
                return true;
            }
        return Fail(pName, "is " + strText + ", which no copy is made with");
    }
    bool Box(const char* pName, RedactionBox& box)
    {
        const PlanJson* pValue = m_object.Member(pName);
        if (pValue == nullptr || pValue->kind != PlanJson::Kind::object)
            return Fail(pName, "needs a box");
        LogFields fields(*pValue, m_strError);
        long long x = 0, y = 0, w = 0, h = 0;
        if (!fields.Whole("x", x) || !fields.Whole("y", y) || !fields.Whole("w", w) || !fields.Whole("h", h))
            return false;
        // x and y may be negative, but a width or height of zero or less is refused.
        if (w <= 0 || h <= 0)
            return Fail(pName, "is " + std::to_string(w) + "x" + std::to_string(h) + ", no box");
        box = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
        return true;
    }
    // A member that must be an object or a list.
    const PlanJson* Part(const char* pName, PlanJson::Kind kind)
    {
        const PlanJson* pValue = m_object.Member(pName);
        if (pValue == nullptr || pValue->kind != kind) {
            Fail(pName, kind == PlanJson::Kind::array ? "needs a list" : "needs an object");
            return nullptr;
        }
        return pValue;
    }

  private:
    bool Fail(const char* pName, const std::string& strWhy)
    {
        // Only the first fault is written, so later checks chained after a failure cannot
        // overwrite its reason.
        if (m_strError.empty())
            m_strError = std::string("\"") + pName + "\" " + strWhy;
        return false;
    }

    const PlanJson& m_object;
    std::string& m_strError;
};

bool ReadKey(const PlanJson& value, const CRedactionRegion& region, RedactionKey& key, std::string& strError)
{
    if (value.kind != PlanJson::Kind::object) {
        strError = "is not an object";
        return false;
    }
    LogFields fields(value, strError);
    long long nFrame = 0;
    if (!fields.Whole("frame", nFrame) ||
        !fields.Named("source", {KeySource::drawn, KeySource::tracked, KeySource::suggested}, KeySourceName,
                      key.source) ||
        !fields.Flag("lost", key.bLost))
        return false;
    // The region's span must already be read, which is why ReadRegion reads from and to before the
    // keys. Example: a region logged as frames 10 to 20 is held as 9 to 19, and a key at frame 21
    // is refused.
    if (nFrame < region.m_nFrom + 1 || nFrame > region.m_nTo + 1) {
        strError = "frame " + std::to_string(nFrame) + " lies outside the region's frames";
        return false;
    }
    key.nFrame = static_cast<int>(nFrame - 1);
    // A lost key carries no box, so no box is read for it.
    if (key.bLost)
        return true;
    if (!fields.Box("box", key.box))
        return false;
    if (value.Member("in the picture") != nullptr) {
        RedactionBox cut;
        if (!fields.Box("in the picture", cut))
            return false;
        key.inPicture = cut;
    }
    return true;
}

bool ReadRegion(const PlanJson& value, CRedactionLog::Region& logged, std::string& strError)
{
    if (value.kind != PlanJson::Kind::object) {
        strError = "is not an object";
        return false;
    }
    CRedactionRegion& region = logged.region;
    LogFields fields(value, strError);
    long long nFrom = 0, nTo = 0;
    if (!fields.Text("label", region.m_strLabel) ||
        !fields.Named("shape", {RedactionShape::rectangle, RedactionShape::ellipse}, ShapeName,
                      region.m_shape) ||
        !fields.Named("effect", {RedactionEffect::solid, RedactionEffect::mosaic, RedactionEffect::blur},
                      EffectName, region.m_effect) ||
        !fields.Whole("from", nFrom) || !fields.Whole("to", nTo) || !fields.Flag("track", region.m_bTrack) ||
        !fields.Text("source", logged.strSource) || !fields.MaybeText("who", region.m_strWho) ||
        !fields.MaybeText("when", region.m_strWhen))
        return false;
    if (nFrom < 1 || nTo < nFrom) {
        strError = "its frames " + std::to_string(nFrom) + " to " + std::to_string(nTo) + " are no span";
        return false;
    }
    region.m_nFrom = static_cast<int>(nFrom - 1);
    region.m_nTo = static_cast<int>(nTo - 1);
    // Only the source text that LogText writes for a suggested region marks the region as both
    // suggested and accepted.
    region.m_bSuggested = region.m_bAccepted = logged.strSource == "suggested, accepted";
    const PlanJson* pKeys = fields.Part("keys", PlanJson::Kind::array);
    if (pKeys == nullptr)
        return false;
    for (const PlanJson& item : pKeys->arrItems) {
        RedactionKey key;
        if (!ReadKey(item, region, key, strError)) {
            // The failing key is not yet pushed, so the number is its position in the log's list.
            strError = "keyframe " + std::to_string(region.m_arrKeys.size() + 1) + ": " + strError;
            return false;
        }
        region.m_arrKeys.push_back(key);
    }
    // Keys are sorted by frame, so two keys on the same frame end up side by side and one pass
    // over neighbours finds them.
    std::sort(region.m_arrKeys.begin(), region.m_arrKeys.end(),
              [](const RedactionKey& a, const RedactionKey& b) { return a.nFrame < b.nFrame; });
    for (std::size_t i = 1; i < region.m_arrKeys.size(); ++i)
        if (region.m_arrKeys[i].nFrame == region.m_arrKeys[i - 1].nFrame) {
            strError = "two keyframes on frame " + std::to_string(region.m_arrKeys[i].nFrame + 1);
            return false;
        }
    return true;
}

bool ReadSound(const PlanJson& value, CRedactionLog::Sound& sound, std::string& strError)
{
    if (value.kind != PlanJson::Kind::object) {
        strError = "is not an object";
        return false;
    }
    LogFields fields(value, strError);
    return fields.Text("from", sound.strFrom) && fields.Text("to", sound.strTo) &&
           fields.Text("channels", sound.strChannels) && fields.Text("effect", sound.strEffect) &&
           fields.MaybeText("as given", sound.strAsGiven);
}

} // namespace

std::optional<CRedactionLog> CRedactionLog::Parse(std::string_view text, std::string& strError)
{
    // Refused before parsing, so an oversized text is never parsed. The limit is shown in MiB by
    // shifting out 20 bits.
    if (text.size() > kMaxBytes) {
        strError = "the log is larger than " + std::to_string(kMaxBytes >> 20) + " MiB";
        return std::nullopt;
    }
    const std::optional<PlanJson> document = PlanJson::Parse(text, strError);
    if (!document)
        return std::nullopt;
    if (document->kind != PlanJson::Kind::object) {
        strError = "the log is not a JSON object";
        return std::nullopt;
    }
    CRedactionLog log;
    LogFields fields(*document, strError);
    const PlanJson* pSource = fields.Part("source", PlanJson::Kind::object);
    // Each part is asked for only after the one before it was found, so the error names the first
    // part that is missing.
    const PlanJson* pFrames = pSource ? fields.Part("frames", PlanJson::Kind::object) : nullptr;
    const PlanJson* pRegions = pFrames ? fields.Part("regions", PlanJson::Kind::array) : nullptr;
    if (pRegions == nullptr || !fields.Text("redacted copy", log.m_strCopyName) ||
        !fields.Text("sha256", log.m_strCopySha256) || !fields.MaybeText("video", log.m_strVideo) ||
        !fields.MaybeText("sound", log.m_strSound) || !fields.MaybeText("plan", log.m_strPlan) ||
        !fields.MaybeText("made by", log.m_strMadeBy) || !fields.MaybeText("made", log.m_strMade) ||
        !fields.MaybeText("program", log.m_strProgram))
        return std::nullopt;
    LogFields source(*pSource, strError);
    if (!source.Text("path", log.m_strSourcePath) || !source.Text("sha256", log.m_strSourceSha256) ||
        !source.MaybeText("package", log.m_strPackage) ||
        !source.Text("checksum list", log.m_strChecksumList)) {
        // Prefixes the fault so that it names the part that failed.
        strError = "source: " + strError;
        return std::nullopt;
    }
    LogFields frames(*pFrames, strError);
    long long nFrom = 0, nTo = 0, nCount = 0;
    if (!frames.Whole("from", nFrom) || !frames.Whole("to", nTo) || !frames.Whole("count", nCount)) {
        strError = "frames: " + strError;
        return std::nullopt;
    }
    if (nFrom < 1 || nTo < nFrom || nCount < 0) {
        strError = "frames: " + std::to_string(nFrom) + " to " + std::to_string(nTo) + " are no span";
        return std::nullopt;
    }
    log.m_nFirst = static_cast<int>(nFrom - 1);
    log.m_nLast = static_cast<int>(nTo - 1);
    log.m_nCount = static_cast<int>(nCount);
    // The region count is checked before any region is read, using the same limit as a plan.
    if (pRegions->arrItems.size() > CRedactionPlan::kMaxRegions) {
        strError = "the log has " + std::to_string(pRegions->arrItems.size()) + " regions; at most " +
                   std::to_string(CRedactionPlan::kMaxRegions) + " are read";
        return std::nullopt;
    }
    for (const PlanJson& item : pRegions->arrItems) {
        Region region;
        std::string strWhy;
        if (!ReadRegion(item, region, strWhy)) {
            // The region is named by its index and by whatever label was read before the fault.
            strError = CRedactionPlan::RegionName(log.m_arrRegions.size(), region.region) + ": " + strWhy;
            return std::nullopt;
        }
        log.m_arrRegions.push_back(std::move(region));
    }
    // Sound ranges are optional. When present they must form a list, and each range is kept as the
    // texts it was logged with.
    if (const PlanJson* pSound = document->Member("sound ranges")) {
        if (pSound->kind != PlanJson::Kind::array) {
            strError = "\"sound ranges\" needs a list";
            return std::nullopt;
        }
        for (const PlanJson& item : pSound->arrItems) {
            Sound sound;
            std::string strWhy;
            if (!ReadSound(item, sound, strWhy)) {
                strError = "sound range " + std::to_string(log.m_arrSound.size() + 1) + ": " + strWhy;
                return std::nullopt;
            }
            log.m_arrSound.push_back(std::move(sound));
        }
    }
    if (const PlanJson* pNotes = document->Member("notes")) {
        if (pNotes->kind != PlanJson::Kind::array) {
            strError = "\"notes\" needs a list";
            return std::nullopt;
        }
        for (const PlanJson& item : pNotes->arrItems) {
            if (item.kind != PlanJson::Kind::string) {
                strError = "\"notes\" holds something other than text";
                return std::nullopt;
            }
            log.m_arrNotes.push_back(item.strValue);
        }
    }
    return log;
}

std::optional<CRedactionLog> CRedactionLog::Read(const std::string& strPath, std::string& strError)
{
    // O_NOFOLLOW makes the open fail when the final name is a symbolic link, so a link is never
    // followed. The file must also fit within kMaxBytes.
    const SmallFile file = ReadSmallFile(strPath, kMaxBytes, O_NOFOLLOW);
    if (!file.IsRead()) {
        strError = file.Reason("it is larger than " + std::to_string(kMaxBytes >> 20) + " MiB");
        return std::nullopt;
    }
    return Parse(file.strContent, strError);
}
