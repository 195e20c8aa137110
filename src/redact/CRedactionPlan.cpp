/*
 * Reads a redaction plan from JSON text into regions and sound ranges, holds it against a
 * recording, and writes it back as text. Read loads a size-bounded file and hands it to Parse.
 * Parse builds a PlanJson tree and reads each item with ReadRegion or ReadSound, which use Fields
 * to read members and keep only the first wrong one as the reason. Fit must run after Parse, with
 * the recording's frame count, picture size, duration and clock reader: it turns the clock times
 * ReadSound left at 0 into media times and cuts each box to the picture. Text writes the form
 * Parse reads back.
 */
#include "redact/CRedactionPlan.h"

#include "common/FileSystemText.h"
#include "common/JsonText.h"
#include "common/SmallFile.h"
#include "redact/PlanJson.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace {

// Reads the members of one object, noting the first wrong one.
class Fields {
  public:
    // Holds references only, so the object and the error string must outlive it. Every Fields
    // built on the same string shares it, and once a reason is set, later failures leave it as it
    // is.
    Fields(const PlanJson& object, std::string& strError) : m_object(object), m_strError(strError) {}

    // A missing member yields the fallback when one is given, even an empty text. A member that is
    // present but not a string fails whether or not there is a fallback.
    std::optional<std::string> Text(const char* pName, std::optional<std::string> fallback = std::nullopt)
    {
        const PlanJson* pValue = m_object.Member(pName);
        if (pValue == nullptr && fallback)
            return fallback;
        if (pValue == nullptr || pValue->kind != PlanJson::Kind::string)
            return Fail(pName, "needs a text");
        return pValue->strValue;
    }
    std::optional<long long> Whole(const char* pName)
    {
        const PlanJson* pValue = m_object.Member(pName);
        // The value must be integral and within ±1e9, so the cast to long long, and later to int,
        // cannot overflow. For example, 3.0 reads as 3, while 2.5 or 5e9 fails.
        if (pValue == nullptr || pValue->kind != PlanJson::Kind::number ||
            pValue->fValue != std::floor(pValue->fValue) || std::fabs(pValue->fValue) > 1e9)
            return Fail(pName, "needs a whole number");
        return static_cast<long long>(pValue->fValue);
    }
    // A missing flag reads as false, so only a present non-boolean value fails.
    std::optional<bool> Flag(const char* pName)
    {
        const PlanJson* pValue = m_object.Member(pName);
        if (pValue == nullptr)
            return false;
        if (pValue->kind != PlanJson::Kind::boolean)
            return Fail(pName, "needs true or false");
        return pValue->bValue;
    }
    // A missing member reads as the first word in the list, so the first choice is the default. An
    // unknown word fails with every allowed word, e.g. "\"shape\" is oval: it may be rectangle or
    // ellipse".
    template <typename T>
    std::optional<T> Choice(const char* pName, std::initializer_list<std::pair<const char*, T>> choices)
    {
        const std::optional<std::string> text = Text(pName, std::string(choices.begin()->first));
        if (!text)
            return std::nullopt;
        for (const auto& [pWord, value] : choices)
            if (*text == pWord)
                return value;
        std::string strWords;
        for (const auto& choice : choices)
            strWords += std::string(strWords.empty() ? "" : " or ") + choice.first;
        return Fail(pName, "is " + *text + ": it may be " + strWords);
    }

  private:
    // Returns nullopt_t, so a caller can write "return Fail(...)" from a method of any optional
    // type.
    std::nullopt_t Fail(const char* pName, const std::string& strWhy)
    {
        if (m_strError.empty())
            m_strError = std::string("\"") + pName + "\" " + strWhy;
        return std::nullopt;
    }

    const PlanJson& m_object;
    std::string& m_strError;
};

// "HH:MM:SS.mmm" (hours of any width, a fraction of up to three digits).
std::optional<long long> ParseMediaTime(const std::string& strText)
{
    int nHours = 0, nMinutes = 0, nSeconds = 0, nEnd = 0;
    // Hours take at most three digits and minutes and seconds two; %n gives the offset just past
    // the seconds. Because %d skips whitespace and accepts a sign, the text's first character must
    // be a digit, and the loop below rejects any such character within the parsed span.
    if (std::sscanf(strText.c_str(), "%3d:%2d:%2d%n", &nHours, &nMinutes, &nSeconds, &nEnd) != 3 ||
        nHours < 0 || nMinutes > 59 || nMinutes < 0 || nSeconds > 59 || nSeconds < 0 || strText[0] < '0' ||
        strText[0] > '9')
        return std::nullopt;
    for (char c : strText.substr(0, static_cast<std::size_t>(nEnd)))
        if (c != ':' && (c < '0' || c > '9'))
            return std::nullopt;
    // For example, "00:01:02" gives ((0*60+1)*60+2)*1000 = 62000 ms.
    long long nMs = ((nHours * 60LL + nMinutes) * 60 + nSeconds) * 1000;
    std::string strRest = strText.substr(static_cast<std::size_t>(nEnd));
    if (!strRest.empty()) {
        // After the seconds, only a dot followed by one to three digits may follow. Any other
        // remainder fails.
        if (strRest[0] != '.' || strRest.size() < 2 || strRest.size() > 4)
            return std::nullopt;
        // The digits are weighted 100, 10 and 1, so ".5" adds 500, ".25" adds 250 and ".125" adds
        // 125, and "00:01:02.500" gives 62500.
        int nScale = 100;
        for (std::size_t i = 1; i < strRest.size(); ++i, nScale /= 10) {
            if (strRest[i] < '0' || strRest[i] > '9')
                return std::nullopt;
            nMs += (strRest[i] - '0') * nScale;
        }
    }
    return nMs;
}

// Fills region from one item of "regions". strError gets the reason without the region's name,
// which Parse adds.
bool ReadRegion(const PlanJson& value, CRedactionRegion& region, std::string& strError)
{
    if (value.kind != PlanJson::Kind::object) {
        strError = "is not an object";
        return false;
    }
    Fields fields(value, strError);
    const std::optional<std::string> label = fields.Text("label");
    if (!label)
        return false;
    // The label is stored before anything else can fail, so the caller's RegionName can name the
    // region even when a later member is wrong.
    region.m_strLabel = *label;
    const auto shape = fields.Choice<RedactionShape>(
        "shape", {{"rectangle", RedactionShape::rectangle}, {"ellipse", RedactionShape::ellipse}});
    const auto effect = fields.Choice<RedactionEffect>("effect", {{"solid", RedactionEffect::solid},
                                                                  {"mosaic", RedactionEffect::mosaic},
                                                                  {"blur", RedactionEffect::blur}});
    const auto source = fields.Choice<bool>("source", {{"drawn", false}, {"suggested", true}});
    // Every member is read before any is checked. Because only the first failure is kept, the
    // reason names the first wrong member in this reading order.
    const std::optional<long long> from = fields.Whole("from");
    const std::optional<long long> to = fields.Whole("to");
    const std::optional<bool> track = fields.Flag("track");
    const std::optional<bool> accepted = fields.Flag("accepted");
    const std::optional<bool> rejected = fields.Flag("rejected");
    const std::optional<std::string> who = fields.Text("who", std::string());
    const std::optional<std::string> when = fields.Text("when", std::string());
    if (!shape || !effect || !source || !from || !to || !track || !accepted || !rejected || !who || !when)
        return false;
    // Frames count from 1 in the file, so "from" must be at least 1 and "to" must not come before
    // it.
    if (*from < 1 || *to < *from) {
        strError = "its frames " + std::to_string(*from) + " to " + std::to_string(*to) +
                   " are no span (frames count from 1)";
        return false;
    }
    region.m_shape = *shape;
    region.m_effect = *effect;
    region.m_bSuggested = *source;
    // Converts to frames counted from 0. For example, "from": 1, "to": 250 is stored as 0 and 249.
    region.m_nFrom = static_cast<int>(*from - 1);
    region.m_nTo = static_cast<int>(*to - 1);
    region.m_bTrack = *track;
    region.m_bAccepted = *accepted;
    region.m_bRejected = *rejected;
    region.m_strWho = *who;
    region.m_strWhen = *when;
    // A region with no keyframes is refused, so every region read here has at least one.
    const PlanJson* pKeys = value.Member("keys");
    if (pKeys == nullptr || pKeys->kind != PlanJson::Kind::array || pKeys->arrItems.empty()) {
        strError = "needs \"keys\", a list of at least one keyframe";
        return false;
    }
    for (const PlanJson& item : pKeys->arrItems) {
        // The number is the item's 1-based position, because every earlier item was pushed before
        // this one is read.
        const std::string strWhich = "keyframe " + std::to_string(region.m_arrKeys.size() + 1) + ": ";
        if (item.kind != PlanJson::Kind::object) {
            strError = strWhich + "is not an object";
            return false;
        }
        // strError is still empty here, since every earlier failure returned. A failing member
        // therefore sets the reason, and the keyframe prefix is added afterwards.
        Fields keyFields(item, strError);
        RedactionKey key;
        const std::optional<long long> frame = keyFields.Whole("frame");
        const std::optional<bool> lost = keyFields.Flag("lost");
        const auto keySource = keyFields.Choice<KeySource>("source", {{"drawn", KeySource::drawn},
                                                                      {"tracked", KeySource::tracked},
                                                                      {"suggested", KeySource::suggested}});
        if (!frame || !lost || !keySource) {
            strError = strWhich + strError;
            return false;
        }
        // The check is done in 1-based numbers, before conversion, so the frame is compared with
        // the region's bounds as given in the file.
        if (*frame < *from || *frame > *to) {
            strError = strWhich + "frame " + std::to_string(*frame) + " lies outside the region's frames " +
                       std::to_string(*from) + " to " + std::to_string(*to);
            return false;
        }
        key.nFrame = static_cast<int>(*frame - 1);
        key.bLost = *lost;
        key.source = *keySource;
        // A lost keyframe carries no box, and any x, y, w or h on it is not read. A box may start
        // at negative coordinates but needs a positive width and height.
        if (!key.bLost) {
            const std::optional<long long> x = keyFields.Whole("x");
            const std::optional<long long> y = keyFields.Whole("y");
            const std::optional<long long> w = keyFields.Whole("w");
            const std::optional<long long> h = keyFields.Whole("h");
            if (!x || !y || !w || !h) {
                strError = strWhich + strError;
                return false;
            }
            if (*w <= 0 || *h <= 0) {
                strError = strWhich + "the box on frame " + std::to_string(*frame) + " is " +
                           std::to_string(*w) + "x" + std::to_string(*h) +
                           ": a box needs a width and a height";
                return false;
            }
            key.box = {static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*w),
                       static_cast<int>(*h)};
        }
        region.m_arrKeys.push_back(key);
    }
    // Keys are sorted by frame so that frames repeated by adjacent keys can be caught. Because
    // duplicates are refused, the unstable sort cannot leave an ambiguous order.
    std::sort(region.m_arrKeys.begin(), region.m_arrKeys.end(),
              [](const RedactionKey& a, const RedactionKey& b) { return a.nFrame < b.nFrame; });
    for (std::size_t i = 1; i < region.m_arrKeys.size(); ++i)
        if (region.m_arrKeys[i].nFrame == region.m_arrKeys[i - 1].nFrame) {
            strError = "two keyframes on frame " + std::to_string(region.m_arrKeys[i].nFrame + 1);
            return false;
        }
    return true;
}

// Fills range from one item of "audio". Both "from" and "to" are required, while "channels"
// defaults to both and "effect" to mute.
bool ReadSound(const PlanJson& value, SoundRange& range, std::string& strError)
{
    if (value.kind != PlanJson::Kind::object) {
        strError = "is not an object";
        return false;
    }
    Fields fields(value, strError);
    const std::optional<std::string> from = fields.Text("from");
    const std::optional<std::string> to = fields.Text("to");
    const auto channels =
        fields.Choice<SoundRange::Channels>("channels", {{"both", SoundRange::Channels::both},
                                                         {"left", SoundRange::Channels::left},
                                                         {"right", SoundRange::Channels::right}});
    const auto effect = fields.Choice<SoundRange::Effect>(
        "effect", {{"mute", SoundRange::Effect::mute}, {"tone", SoundRange::Effect::tone}});
    if (!from || !to || !channels || !effect)
        return false;
    // A time with its date is a clock time, read once the recording is known.
    const auto isClock = [](const std::string& strText) {
        // A clock time is "2015-06-11 15:45:02.500", with '-' at offsets 4 and 7 and a space at
        // offset 10. This test checks only those positions and the length, not the digits.
        return strText.size() > 11 && strText[4] == '-' && strText[7] == '-' && strText[10] == ' ';
    };
    // A clock time stands as 0 ms until Fit replaces it with the media time the recording gives
    // for it.
    const std::optional<long long> nFrom =
        isClock(*from) ? std::optional<long long>(0) : ParseMediaTime(*from);
    const std::optional<long long> nTo = isClock(*to) ? std::optional<long long>(0) : ParseMediaTime(*to);
    if (!nFrom || !nTo) {
        // If "from" parsed, the failing time must be "to", so the reason names whichever of the
        // two failed.
        strError = "\"" + std::string(nFrom ? "to" : "from") + "\" is " + (nFrom ? *to : *from) +
                   ": not a media time (HH:MM:SS.mmm) nor a clock time with its date";
        return false;
    }
    if (isClock(*from))
        range.strFromClock = *from;
    if (isClock(*to))
        range.strToClock = *to;
    // The order can be checked here only when both ends are media times. A range with a clock time
    // is checked in Fit once its times are known.
    if (range.strFromClock.empty() && range.strToClock.empty() && *nTo <= *nFrom) {
        strError = "it ends at " + *to + ", not after its start " + *from;
        return false;
    }
    range.nFromMs = *nFrom;
    range.nToMs = *nTo;
    range.channels = *channels;
    range.effect = *effect;
    return true;
}

} // namespace

const char* ChannelsName(SoundRange::Channels channels)
{
    // Any value that is not left or right, including both, yields "both".
    switch (channels) {
    case SoundRange::Channels::left:
        return "left";
    case SoundRange::Channels::right:
        return "right";
    case SoundRange::Channels::both:
        break;
    }
    return "both";
}

const char* SoundEffectName(SoundRange::Effect effect)
{
    // Any value other than tone is written as "mute".
    return effect == SoundRange::Effect::tone ? "tone" : "mute";
}

std::string PlanTimeText(long long nMs)
{
    char text[40];
    // Hours are padded to two digits but may be wider. For example, 3723004 ms gives
    // "01:02:03.004".
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", nMs / 3600000, nMs / 60000 % 60,
                  nMs / 1000 % 60, nMs % 1000);
    return text;
}

std::string CRedactionPlan::RegionName(std::size_t nIndex, const CRedactionRegion& region)
{
    // The index counts from 0 and is shown counting from 1, so index 1 gives "region 2".
    return "region " + std::to_string(nIndex + 1) + " ('" + region.m_strLabel + "')";
}

std::optional<CRedactionPlan> CRedactionPlan::Parse(std::string_view text, std::string& strError)
{
    // The size is checked before any JSON is parsed, so a text that is too large is refused
    // without building a tree.
    if (text.size() > kMaxBytes) {
        strError = "the plan is larger than " + std::to_string(kMaxBytes >> 20) + " MiB";
        return std::nullopt;
    }
    std::optional<PlanJson> document = PlanJson::Parse(text, strError);
    if (!document)
        return std::nullopt;
    if (document->kind != PlanJson::Kind::object) {
        strError = "the plan is not a JSON object";
        return std::nullopt;
    }
    CRedactionPlan plan;
    const PlanJson* pRegions = document->Member("regions");
    const PlanJson* pSound = document->Member("audio");
    // Both lists are optional, and an absent one leaves its list empty. "{}" therefore gives a
    // plan with no regions and no sound.
    if ((pRegions != nullptr && pRegions->kind != PlanJson::Kind::array) ||
        (pSound != nullptr && pSound->kind != PlanJson::Kind::array)) {
        strError = "\"regions\" and \"audio\" are lists";
        return std::nullopt;
    }
    if (pRegions != nullptr) {
        // The region count is capped. Sound ranges have no count limit beyond kMaxBytes.
        if (pRegions->arrItems.size() > kMaxRegions) {
            strError = "the plan has " + std::to_string(pRegions->arrItems.size()) + " regions; at most " +
                       std::to_string(kMaxRegions) + " are read";
            return std::nullopt;
        }
        for (const PlanJson& item : pRegions->arrItems) {
            CRedactionRegion region;
            std::string strWhy;
            if (!ReadRegion(item, region, strWhy)) {
                // The number of regions read so far is the index of the failing item. If its label
                // did not read, the name shows an empty label.
                strError = RegionName(plan.m_arrRegions.size(), region) + ": " + strWhy;
                return std::nullopt;
            }
            plan.m_arrRegions.push_back(std::move(region));
        }
    }
    // Each sound range is read the same way as a region, and the first one that fails stops the
    // parse with its 1-based number.
    if (pSound != nullptr)
        for (const PlanJson& item : pSound->arrItems) {
            SoundRange range;
            std::string strWhy;
            if (!ReadSound(item, range, strWhy)) {
                strError = "sound range " + std::to_string(plan.m_arrSound.size() + 1) + ": " + strWhy;
                return std::nullopt;
            }
            plan.m_arrSound.push_back(range);
        }
    return plan;
}

std::optional<CRedactionPlan> CRedactionPlan::Read(const std::string& strPath, std::string& strError)
{
    const SmallFile file = ReadSmallFile(strPath, kMaxBytes);
    // Only a file that read fully reaches Parse. A file that is not regular, or too large, gets
    // its own reason.
    switch (file.outcome) {
    case SmallFile::Outcome::read:
        return Parse(file.strContent, strError);
    case SmallFile::Outcome::notRegular:
        strError = "not a regular file";
        return std::nullopt;
    case SmallFile::Outcome::tooLarge:
        strError = "the plan is larger than " + std::to_string(kMaxBytes >> 20) + " MiB";
        return std::nullopt;
    case SmallFile::Outcome::notOpened:
    case SmallFile::Outcome::notRead:
        break;
    }
    // A file that could not be opened or read is described by its error number.
    strError = ErrorText(file.nError);
    return std::nullopt;
}

// Changes the plan in place, setting inPicture on each box that is cut and filling in media times
// from clock times. Cuts and notes made before a failure stay in place.
bool CRedactionPlan::Fit(int nFrames, int nWidth, int nHeight, long long nDurationMs,
                         const ClockReader& clockToMediaMs, std::vector<std::string>& arrNotes,
                         std::string& strError)
{
    for (std::size_t i = 0; i < m_arrRegions.size(); ++i) {
        CRedactionRegion& region = m_arrRegions[i];
        // m_nTo counts from 0, so the last frame allowed is nFrames - 1. For example, a region
        // ending at file frame 251 fails on a recording of 250 frames.
        if (region.m_nTo >= nFrames) {
            strError = RegionName(i, region) + ": its frames " + std::to_string(region.m_nFrom + 1) + " to " +
                       std::to_string(region.m_nTo + 1) + " go past the recording's last frame, " +
                       std::to_string(nFrames);
            return false;
        }
        for (RedactionKey& key : region.m_arrKeys) {
            // Lost keyframes have no box to cut.
            if (key.bLost)
                continue;
            const RedactionBox box = key.box;
            // The arithmetic is done in long long because x + w can reach 2e9 and overflow int.
            // The box is intersected with [0, nWidth) × [0, nHeight).
            const long long nLeft = std::max<long long>(box.x, 0);
            const long long nTop = std::max<long long>(box.y, 0);
            const long long nRight = std::min<long long>(static_cast<long long>(box.x) + box.w, nWidth);
            const long long nBottom = std::min<long long>(static_cast<long long>(box.y) + box.h, nHeight);
            const std::string strBox = std::to_string(box.w) + "x" + std::to_string(box.h) + " at " +
                                       std::to_string(box.x) + "," + std::to_string(box.y);
            // A box that shares no pixel with the picture is refused rather than cut to nothing.
            if (nRight <= nLeft || nBottom <= nTop) {
                strError = RegionName(i, region) + ": the box on frame " + std::to_string(key.nFrame + 1) +
                           " (" + strBox + ") lies outside the " + std::to_string(nWidth) + "x" +
                           std::to_string(nHeight) + " picture";
                return false;
            }
            const RedactionBox cut{static_cast<int>(nLeft), static_cast<int>(nTop),
                                   static_cast<int>(nRight - nLeft), static_cast<int>(nBottom - nTop)};
            // For example, a box of 120x140 at -20,80 in a 640x480 picture is cut to 100x140 at
            // 0,80. key.box keeps the box as given, and a note is added.
            if (cut != box) {
                key.inPicture = cut;
                arrNotes.push_back(RegionName(i, region) + ": the box on frame " +
                                   std::to_string(key.nFrame + 1) + " (" + strBox +
                                   ") reaches out of the picture; only its part in it is covered, " +
                                   std::to_string(cut.w) + "x" + std::to_string(cut.h) + " at " +
                                   std::to_string(cut.x) + "," + std::to_string(cut.y));
            }
        }
    }
    for (std::size_t i = 0; i < m_arrSound.size(); ++i) {
        SoundRange& range = m_arrSound[i];
        const std::string strRange = "sound range " + std::to_string(i + 1) + ": ";
        // The same steps run for both ends through pointers to the clock text, its media time and
        // its member name. An end given as a media time is skipped.
        for (auto [pText, pMs, pName] : {std::tuple(&range.strFromClock, &range.nFromMs, "from"),
                                         std::tuple(&range.strToClock, &range.nToMs, "to")}) {
            if (pText->empty())
                continue;
            // An empty reader makes every clock time fail. A media time below 0 is raised to 0
            // when it is stored.
            const std::optional<long long> nMs = clockToMediaMs ? clockToMediaMs(*pText) : std::nullopt;
            if (!nMs) {
                strError = strRange + "\"" + pName + "\" is " + *pText +
                           ": not a clock time of this recording (it has no clock, or the time is not in it)";
                return false;
            }
            *pMs = std::max(*nMs, 0LL);
        }
        // This order check now also covers ranges given in clock times, which Parse could not
        // check.
        if (range.nToMs <= range.nFromMs) {
            strError = strRange + "it ends at " + PlanTimeText(range.nToMs) + ", not after its start " +
                       PlanTimeText(range.nFromMs);
            return false;
        }
        // Only the start is compared with the recording's duration; the end is not checked against
        // it here.
        if (range.nFromMs >= nDurationMs) {
            strError = strRange + "it starts at " + PlanTimeText(range.nFromMs) +
                       ", after the recording's end at " + PlanTimeText(nDurationMs);
            return false;
        }
    }
    return true;
}

// Frames are written counting from 1, and each box as it was given rather than as cut by Fit, so
// Parse reads back the same regions and sound ranges.
std::string CRedactionPlan::Text() const
{
    std::string strText = "{\"regions\": [";
    for (std::size_t i = 0; i < m_arrRegions.size(); ++i) {
        const CRedactionRegion& region = m_arrRegions[i];
        // "accepted" is always written, while "rejected" is written only when true, since Flag
        // reads a missing flag as false.
        strText += std::string(i == 0 ? "" : ",") + "\n  {\"label\": " + JsonQuote(region.m_strLabel) +
                   ", \"shape\": \"" + ShapeName(region.m_shape) + "\", \"effect\": \"" +
                   EffectName(region.m_effect) + "\", \"source\": \"" +
                   (region.m_bSuggested ? "suggested" : "drawn") +
                   "\", \"accepted\": " + (region.m_bAccepted ? "true" : "false") +
                   (region.m_bRejected ? ", \"rejected\": true" : "") +
                   ",\n   \"from\": " + std::to_string(region.m_nFrom + 1) +
                   ", \"to\": " + std::to_string(region.m_nTo + 1) +
                   ", \"track\": " + (region.m_bTrack ? "true" : "false") +
                   ", \"who\": " + JsonQuote(region.m_strWho) + ", \"when\": " + JsonQuote(region.m_strWhen) +
                   ",\n   \"keys\": [";
        for (std::size_t k = 0; k < region.m_arrKeys.size(); ++k) {
            const RedactionKey& key = region.m_arrKeys[k];
            // Keys are written in frame order, since ReadRegion sorted them.
            strText += std::string(k == 0 ? "" : ", ") + "{\"frame\": " + std::to_string(key.nFrame + 1) +
                       ", \"source\": \"" + KeySourceName(key.source) + "\"";
            if (key.bLost)
                strText += ", \"lost\": true";
            else
                strText += ", \"x\": " + std::to_string(key.box.x) + ", \"y\": " + std::to_string(key.box.y) +
                           ", \"w\": " + std::to_string(key.box.w) + ", \"h\": " + std::to_string(key.box.h);
            strText += "}";
        }
        strText += "]}";
    }
    strText += "],\n \"audio\": [";
    for (std::size_t i = 0; i < m_arrSound.size(); ++i) {
        const SoundRange& range = m_arrSound[i];
        // A clock time given in the plan is written back as given, rather than the media time Fit
        // found for it, so it is looked up again on the next Fit.
        const std::string strFrom =
            range.strFromClock.empty() ? PlanTimeText(range.nFromMs) : range.strFromClock;
        const std::string strTo = range.strToClock.empty() ? PlanTimeText(range.nToMs) : range.strToClock;
        strText += std::string(i == 0 ? "" : ",") + "\n  {\"from\": " + JsonQuote(strFrom) +
                   ", \"to\": " + JsonQuote(strTo) + ", \"channels\": \"" + ChannelsName(range.channels) +
                   "\", \"effect\": \"" + SoundEffectName(range.effect) + "\"}";
    }
    // The text ends with a newline after the closing brace.
    return strText + "]}\n";
}
