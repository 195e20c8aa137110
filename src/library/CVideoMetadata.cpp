/*
 * Reads a metadata XML file within a size cap, keeps each stream element's three attributes in
 * document order, and answers audio labels from them. Load by path checks for a regular file and
 * passes the descriptor on; that Load reads the file whole and hands the text to Parse. A failed
 * load or parse leaves no streams.
 */
#include "library/CVideoMetadata.h"

#include "common/CFileDescriptor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include <pugixml.hpp>

namespace {

// The whole content of an open regular file of `size` bytes.
bool ReadWholeFile(int fd, std::size_t size, std::string& content)
{
    content.resize(size);
    std::size_t done = 0;
    while (done < content.size()) {
        // Reads up to the size fstat gave, so a file that grew meanwhile is cut there; a read
        // interrupted by a signal is retried.
        const ssize_t got = read(fd, content.data() + done, content.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break; // shrank while read
        done += static_cast<std::size_t>(got);
    }
    // Keeps only what was read when the file came up short.
    content.resize(done);
    return true;
}

} // namespace

bool CVideoMetadata::Load(const std::string& path)
{
    const CFileDescriptor file = CFileDescriptor::OpenForReading(path);
    struct stat st {};
    if (file.get() < 0 || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        m_streams.clear();
        return false;
    }
    return Load(file.get(), static_cast<long long>(st.st_size));
}

bool CVideoMetadata::Load(int fd, long long size)
{
    m_streams.clear();
    std::string content;
    // A negative size or one above kMaxFileBytes fails before any buffer is allocated.
    if (size < 0 || static_cast<unsigned long long>(size) > kMaxFileBytes ||
        !ReadWholeFile(fd, static_cast<std::size_t>(size), content))
        return false;
    return Parse(content);
}

bool CVideoMetadata::Parse(const std::string& text)
{
    m_streams.clear();
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_default))
        return false;
    try {
        // Compiled once and shared by later calls; it finds stream elements at any depth.
        static const pugi::xpath_query streamQuery("//stream");
        const pugi::xpath_node_set streams = streamQuery.evaluate_node_set(document);
        for (const pugi::xpath_node& node : streams) {
            Stream stream;
            // Other attributes are ignored.
            for (const pugi::xml_attribute& attribute : node.node().attributes()) {
                const char* name = attribute.name();
                if (std::strcmp(name, "num") == 0)
                    stream.num = attribute.value();
                else if (std::strcmp(name, "audio-left") == 0)
                    stream.audioLeft = attribute.value();
                else if (std::strcmp(name, "audio-right") == 0)
                    stream.audioRight = attribute.value();
            }
            m_streams.push_back(std::move(stream));
        }
    } catch (const std::exception&) {
        // Keep the streams gathered so far; they still give labels.
    }
    return true;
}

AudioLabels CVideoMetadata::Resolve(const std::string& wanted) const
{
    AudioLabels labels;
    std::string number;
    // With wanted "2" and the streams num=1 left=A, then num=2 right=B, the result is left A and
    // right B: the first stream's left carries over.
    for (const Stream& stream : m_streams) {
        if (stream.num)
            number = *stream.num;
        if (stream.audioLeft)
            labels.left = *stream.audioLeft;
        if (stream.audioRight)
            labels.right = *stream.audioRight;
        if (number == wanted)
            break;
    }
    return labels;
}

bool CVideoMetadata::NamesMicrophones() const
{
    for (const Stream& stream : m_streams)
        if (stream.audioLeft || stream.audioRight)
            return true;
    return false;
}
