/*
 * Writes a PDF file object by object, handing each object's bytes to a writer thread so that
 * building pages overlaps with compressing and writing them. The calling thread numbers objects
 * with NewObject and queues them through WriteObject, WriteStream and AddPage; WriterLoop pops
 * them in order, records each object's file offset and writes it. The queue, its byte total and
 * the closing flag are shared under m_lock and m_changed, and the failure flag is atomic. Finish
 * must come last: it queues the page tree, catalogue and information dictionary, stops the writer,
 * then writes the cross-reference table and trailer on the calling thread.
 */
#include "auditdlg/CPdfDocument.h"

#include "auditdlg/PdfSyntax.h"

#include <QIODevice>
#include <QString>

#include <cstdio>

namespace {

// Objects waiting for the writer, at most: a few pages' worth of memory.
constexpr std::size_t kQueueLimit = 16;
// And their bytes, at most, beyond the one object being handed over: pages
// of large pictures (6 MB a full-HD frame) would otherwise queue ~100 MB.
constexpr std::size_t kQueueBytes = 16u << 20;

// A page's width and height in points, as a media box gives them.
std::string Size(const QSizeF& points)
{
    std::string size;
    AppendNumber(size, points.width());
    AppendNumber(size, points.height());
    size.pop_back();
    return size;
}

} // namespace

CPdfDocument::CPdfDocument(QIODevice& device) : m_device(device)
{
    // The second line's bytes above 127 mark the file as binary.
    Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // The page tree's number is reserved first, so every page can name its parent before the tree
    // itself is written at Finish.
    m_nPagesObject = NewObject();
    // The header is written before the thread starts, so the device and the offset are used by
    // only one thread at a time.
    m_writer = std::thread([this] { WriterLoop(); });
}

CPdfDocument::~CPdfDocument()
{
    StopWriter();
}

void CPdfDocument::StopWriter()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_bClosing = true;
    }
    m_changed.notify_all();
    // Jobs already queued are still written, because WriterLoop returns only once the queue is
    // empty; after this, Hand drops new jobs.
    if (m_writer.joinable())
        m_writer.join();
}

int CPdfDocument::NewObject()
{
    return ++m_nObjects;
}

void CPdfDocument::Hand(Job job)
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [this] {
        // Hand waits for room: fewer than 16 jobs and under 16 MB queued. A job may always join an
        // empty queue, so one object larger than the byte limit still gets through. Three jobs
        // holding 20 MB make Hand wait until the writer drains them.
        return (m_jobs.size() < kQueueLimit && (m_nQueuedBytes < kQueueBytes || m_jobs.empty())) ||
               m_bClosing;
    });
    if (m_bClosing)
        return;
    m_nQueuedBytes += job.body.size();
    m_jobs.push_back(std::move(job));
    guard.unlock();
    m_changed.notify_all();
}

void CPdfDocument::WriterLoop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_changed.wait(guard, [this] { return !m_jobs.empty() || m_bClosing; });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_nQueuedBytes -= job.body.size();
        }
        // This wakes a Hand waiting for room; writing happens outside the lock, so the caller can
        // keep queuing meanwhile.
        m_changed.notify_all();
        WriteJob(job);
    }
}

void CPdfDocument::Write(std::string_view bytes)
{
    if (!m_bGood.load())
        return;
    const qint64 written = m_device.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // A short write marks the document failed; later writes are skipped, and Finish returns false.
    if (written != static_cast<qint64>(bytes.size()))
        m_bGood = false;
    m_nOffset += static_cast<long long>(bytes.size());
}

void CPdfDocument::StartObject(int number)
{
    // Offsets are indexed by number minus one and grown with -1 placeholders, because objects
    // arrive out of number order: the page tree, number 1, is written last.
    if (m_offsets.size() < static_cast<std::size_t>(number))
        m_offsets.resize(static_cast<std::size_t>(number), -1);
    m_offsets[static_cast<std::size_t>(number - 1)] = m_nOffset;
    Write(std::to_string(number) + " 0 obj\n");
}

void CPdfDocument::WriteJob(Job& job)
{
    if (!m_bGood.load())
        return;
    StartObject(job.number);
    if (!job.stream) {
        Write(job.body);
        Write("\nendobj\n");
        return;
    }
    std::string_view data = job.body;
    // Written as it is when it cannot be compressed.
    const bool compressed = job.compress && m_deflater.Compress(data, m_packed);
    if (compressed)
        data = m_packed;
    Write("<< ");
    Write(job.head);
    Write(compressed ? " /Filter /FlateDecode /Length " : " /Length ");
    Write(std::to_string(data.size()));
    Write(" >>\nstream\n");
    Write(data);
    Write("\nendstream\nendobj\n");
}

void CPdfDocument::WriteObject(int number, std::string body)
{
    Job job;
    job.number = number;
    job.body = std::move(body);
    Hand(std::move(job));
}

void CPdfDocument::WriteStream(int number, std::string dictionaryEntries, std::string data, bool compress)
{
    Job job;
    job.number = number;
    job.head = std::move(dictionaryEntries);
    job.body = std::move(data);
    job.stream = true;
    job.compress = compress;
    Hand(std::move(job));
}

void CPdfDocument::AddPage(const QSizeF& points, int contents, int resources)
{
    // contents and resources must be numbers of objects that are also written, since the page
    // refers to them.
    const int page = NewObject();
    WriteObject(page, "<< /Type /Page /Parent " + std::to_string(m_nPagesObject) + " 0 R /MediaBox [0 0 " +
                          Size(points) + "] /Resources " + std::to_string(resources) + " 0 R /Contents " +
                          std::to_string(contents) + " 0 R >>");
    m_pages.push_back(page);
}

std::string CPdfDocument::TextString(const QString& text)
{
    // This builds a UTF-16 text string: the byte-order mark, then each QChar in hex. A QChar is a
    // UTF-16 code unit, so characters beyond the basic plane go in as their two surrogates.
    std::string hex = "<FEFF";
    for (const QChar ch : text)
        AppendHex4(hex, ch.unicode());
    return hex + ">";
}

bool CPdfDocument::Finish(const QString& title, const QString& creator)
{
    std::string kids;
    for (const int page : m_pages)
        kids += std::to_string(page) + " 0 R ";
    WriteObject(m_nPagesObject,
                "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(m_pages.size()) + " >>");
    const int catalogue = NewObject();
    WriteObject(catalogue, "<< /Type /Catalog /Pages " + std::to_string(m_nPagesObject) + " 0 R >>");
    const int info = NewObject();
    WriteObject(info, "<< /Title " + TextString(title) + " /Creator " + TextString(creator) + " >>");
    // The writer is done with the device and the offsets from here on.
    StopWriter();
    // Numbers handed out but never queued get -1 slots too, so the table covers every object
    // number.
    if (m_offsets.size() < static_cast<std::size_t>(m_nObjects))
        m_offsets.resize(static_cast<std::size_t>(m_nObjects), -1);

    // This is read after the writer has been joined, so it is the end of everything the writer
    // wrote.
    const long long xref = m_nOffset;
    // Entry 0 heads the free list; /Size counts it, so it is one more than the number of objects.
    std::string table = "xref\n0 " + std::to_string(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const long long offset : m_offsets) {
        char line[24];
        // An object never written (none should be) is listed as free.
        std::snprintf(line, sizeof line, offset >= 0 ? "%010lld 00000 n \n" : "%010lld 00000 f \n",
                      offset >= 0 ? offset : 0LL);
        table += line;
    }
    Write(table);
    Write("trailer\n<< /Size " + std::to_string(m_offsets.size() + 1) + " /Root " +
          std::to_string(catalogue) + " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n");
    return m_bGood;
}
