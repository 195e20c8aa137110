/*
 * Reads a redaction plan's JSON text into a PlanJson tree by recursive descent. Parser walks the
 * text with one cursor, m_nAt. Each Value call looks at the next character and hands off to
 * Object, Array, String, Number or Literal, which fill the value in place and leave the cursor
 * just past what they read. Every failure goes through Fail, and Error adds the line the cursor
 * stopped on. Member and Whole then read the finished tree.
 */
#include "redact/PlanJson.h"

#include "common/JsonText.h"

#include <cmath>
#include <cstdlib>

namespace {

class Parser {
  public:
    explicit Parser(std::string_view text) : m_text(text) {}

    bool Document(PlanJson& value)
    {
        if (!Value(value, 0))
            return false;
        SkipSpace();
        // Only whitespace may follow the top value, so "1 2" is refused.
        return m_nAt == m_text.size() || Fail("text after the end of the plan");
    }
    std::string Error() const
    {
        // The line is one plus the newlines before the cursor where reading stopped.
        std::size_t nLine = 1;
        for (std::size_t i = 0; i < m_nAt && i < m_text.size(); ++i)
            nLine += m_text[i] == '\n';
        return "line " + std::to_string(nLine) + ": " + m_strError;
    }

  private:
    bool Fail(const std::string& strWhy)
    {
        // Only the first reason is kept. Fail always returns false, so callers can write return
        // Fail(...).
        if (m_strError.empty())
            m_strError = strWhy;
        return false;
    }
    void SkipSpace()
    {
        while (m_nAt < m_text.size() && (m_text[m_nAt] == ' ' || m_text[m_nAt] == '\t' ||
                                         m_text[m_nAt] == '\n' || m_text[m_nAt] == '\r'))
            ++m_nAt;
    }
    bool Literal(std::string_view word)
    {
        // The cursor never passes the end, so substr is valid; near the end it gives a shorter
        // view, which does not match, as with "nul".
        if (m_text.substr(m_nAt, word.size()) != word)
            return Fail("unexpected text");
        m_nAt += word.size();
        return true;
    }
    bool Value(PlanJson& value, int nDepth)
    {
        // The top value has depth 0, so a value inside 33 nested arrays is refused. The check
        // comes first, so the stack stays shallow however deep the text goes.
        if (nDepth > PlanJson::kMaxDepth)
            return Fail("nested too deeply");
        // One count covers the whole document: every item and member value counts, but names do
        // not.
        if (++m_nValues > PlanJson::kMaxValues)
            return Fail("more than " + std::to_string(PlanJson::kMaxValues) + " values");
        SkipSpace();
        if (m_nAt >= m_text.size())
            return Fail("the plan ends early");
        const char c = m_text[m_nAt];
        if (c == '{')
            return Object(value, nDepth);
        if (c == '[')
            return Array(value, nDepth);
        if (c == '"') {
            value.kind = PlanJson::Kind::string;
            return String(value.strValue);
        }
        // The first letter only picks the word; Literal then checks all of it, so "tx" fails as
        // unexpected text.
        if (c == 't' || c == 'f') {
            value.kind = PlanJson::Kind::boolean;
            value.bValue = c == 't';
            return Literal(c == 't' ? "true" : "false");
        }
        // null leaves the value as its caller made it, with the default kind null.
        if (c == 'n')
            return Literal("null");
        // Anything else is tried as a number, which fails as unexpected text when no digit follows
        // an optional minus.
        return Number(value);
    }
    bool Number(PlanJson& value)
    {
        const std::size_t nStart = m_nAt;
        // This is JSON's form: an optional minus, digits, an optional point with digits, then an
        // optional exponent. "+1", ".5" and "5." are refused.
        if (m_nAt < m_text.size() && m_text[m_nAt] == '-')
            ++m_nAt;
        const auto digits = [this] {
            const std::size_t n = m_nAt;
            while (m_nAt < m_text.size() && m_text[m_nAt] >= '0' && m_text[m_nAt] <= '9')
                ++m_nAt;
            return m_nAt > n;
        };
        if (!digits())
            return Fail("unexpected text");
        // The comma steps past the point before the digits are required.
        if (m_nAt < m_text.size() && m_text[m_nAt] == '.' && (++m_nAt, !digits()))
            return Fail("a number without digits after its point");
        if (m_nAt < m_text.size() && (m_text[m_nAt] == 'e' || m_text[m_nAt] == 'E')) {
            ++m_nAt;
            if (m_nAt < m_text.size() && (m_text[m_nAt] == '+' || m_text[m_nAt] == '-'))
                ++m_nAt;
            if (!digits())
                return Fail("a number without digits in its exponent");
        }
        // strtod needs a terminated string, so the scanned text is copied. A number too large for
        // a double reads as infinity, which Whole then refuses.
        const std::string strNumber(m_text.substr(nStart, m_nAt - nStart));
        value.kind = PlanJson::Kind::number;
        value.fValue = std::strtod(strNumber.c_str(), nullptr);
        return true;
    }
    static int Hex(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
    bool Unit(unsigned& nUnit)
    {
        // Exactly four hex digits make one UTF-16 unit: "00e9" gives 0xE9.
        if (m_nAt + 4 > m_text.size())
            return Fail("a broken \\u escape");
        nUnit = 0;
        for (int i = 0; i < 4; ++i) {
            const int n = Hex(m_text[m_nAt++]);
            if (n < 0)
                return Fail("a broken \\u escape");
            nUnit = nUnit * 16 + static_cast<unsigned>(n);
        }
        return true;
    }
    static void AppendUtf8(std::string& out, unsigned n)
    {
        // A code point takes one to four bytes by its size: 0xE9 gives C3 A9.
        if (n < 0x80) {
            out += static_cast<char>(n);
        } else if (n < 0x800) {
            out += static_cast<char>(0xC0 | (n >> 6));
            out += static_cast<char>(0x80 | (n & 0x3F));
        } else if (n < 0x10000) {
            out += static_cast<char>(0xE0 | (n >> 12));
            out += static_cast<char>(0x80 | ((n >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (n & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (n >> 18));
            out += static_cast<char>(0x80 | ((n >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((n >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (n & 0x3F));
        }
    }
    bool String(std::string& out)
    {
        // The cursor starts on the opening quote.
        ++m_nAt; // the quote
        while (m_nAt < m_text.size()) {
            const unsigned char c = static_cast<unsigned char>(m_text[m_nAt]);
            if (c == '"') {
                ++m_nAt;
                return true;
            }
            // Raw control characters must be escaped to appear in a string.
            if (c < 0x20)
                return Fail("a control character in a string");
            if (c != '\\') {
                // Bytes that are not escapes are copied one whole UTF-8 sequence at a time; a
                // length of 0 is taken as bytes that are not UTF-8.
                const std::size_t nLength = Utf8SequenceLength(m_text, m_nAt);
                if (nLength == 0)
                    return Fail("a string that is not UTF-8");
                out.append(m_text.substr(m_nAt, nLength));
                m_nAt += nLength;
                continue;
            }
            // A backslash as the last character ends the loop and fails as a missing closing
            // quote.
            if (++m_nAt >= m_text.size())
                break;
            const char e = m_text[m_nAt++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned nUnit = 0;
                if (!Unit(nUnit))
                    return false;
                if (nUnit >= 0xD800 && nUnit < 0xDC00) {
                    unsigned nLow = 0;
                    if (m_text.substr(m_nAt, 2) != "\\u" || (m_nAt += 2, !Unit(nLow)) || nLow < 0xDC00 ||
                        nLow >= 0xE000)
                        return Fail("a lone surrogate in a string");
                    nUnit = 0x10000 + ((nUnit - 0xD800) << 10) + (nLow - 0xDC00);
                } else if (nUnit >= 0xDC00 && nUnit < 0xE000) {
                    return Fail("a lone surrogate in a string");
                }
                AppendUtf8(out, nUnit);
                break;
            }
            default:
                return Fail("an unknown escape in a string");
            }
        }
        return Fail("a string without its closing quote");
    }
    bool Array(PlanJson& value, int nDepth)
    {
        value.kind = PlanJson::Kind::array;
        ++m_nAt;
        SkipSpace();
        // The empty list is handled before the loop. In "[1,]" the item after the comma meets "]"
        // and fails as a number.
        if (m_nAt < m_text.size() && m_text[m_nAt] == ']') {
            ++m_nAt;
            return true;
        }
        for (;;) {
            // The item is added before it is read. On failure the whole tree is dropped by Parse.
            value.arrItems.emplace_back();
            if (!Value(value.arrItems.back(), nDepth + 1))
                return false;
            SkipSpace();
            if (m_nAt < m_text.size() && m_text[m_nAt] == ',') {
                ++m_nAt;
                continue;
            }
            if (m_nAt < m_text.size() && m_text[m_nAt] == ']') {
                ++m_nAt;
                return true;
            }
            return Fail("expected , or ] in a list");
        }
    }
    bool Object(PlanJson& value, int nDepth)
    {
        value.kind = PlanJson::Kind::object;
        ++m_nAt;
        SkipSpace();
        if (m_nAt < m_text.size() && m_text[m_nAt] == '}') {
            ++m_nAt;
            return true;
        }
        for (;;) {
            SkipSpace();
            // Names must be strings in quotes.
            if (m_nAt >= m_text.size() || m_text[m_nAt] != '"')
                return Fail("expected a name in quotes");
            std::string strName;
            if (!String(strName))
                return false;
            SkipSpace();
            if (m_nAt >= m_text.size() || m_text[m_nAt] != ':')
                return Fail("expected : after a name");
            ++m_nAt;
            // Members keep their order and duplicate names are all kept; Member returns the first.
            value.arrMembers.emplace_back(std::move(strName), PlanJson{});
            if (!Value(value.arrMembers.back().second, nDepth + 1))
                return false;
            SkipSpace();
            if (m_nAt < m_text.size() && m_text[m_nAt] == ',') {
                ++m_nAt;
                continue;
            }
            if (m_nAt < m_text.size() && m_text[m_nAt] == '}') {
                ++m_nAt;
                return true;
            }
            return Fail("expected , or } in an object");
        }
    }

    // m_text only views the caller's text, which must outlive the Parser; Parse uses it only
    // within its own scope.
    std::string_view m_text;
    std::size_t m_nAt = 0;
    std::size_t m_nValues = 0;
    std::string m_strError;
};

} // namespace

const PlanJson* PlanJson::Member(std::string_view name) const
{
    // A linear search in member order.
    for (const auto& [strName, value] : arrMembers)
        if (strName == name)
            return &value;
    return nullptr;
}

std::optional<long long> PlanJson::Whole() const
{
    // Non-numbers, fractions and values beyond kMaxWhole either side of 0 give none: 3.0 gives 3,
    // while 2.5 and 1e10 give none.
    if (kind != Kind::number || fValue != std::floor(fValue) || std::fabs(fValue) > kMaxWhole)
        return std::nullopt;
    return static_cast<long long>(fValue);
}

std::optional<PlanJson> PlanJson::Parse(std::string_view text, std::string& strError)
{
    Parser parser(text);
    PlanJson value;
    // strError is set only on failure.
    if (!parser.Document(value)) {
        strError = parser.Error();
        return std::nullopt;
    }
    return value;
}
