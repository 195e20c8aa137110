#pragma once

#include "auditdlg/CZlibDeflater.h"

#include <QSizeF>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class QIODevice;

// A PDF document written straight to a device, object by object, as its
// pages are made: a report of thousands of pages is never held whole. The
// caller numbers the objects it refers to before writing them; Finish adds
// the page tree, the catalogue, the cross-reference table and the trailer.
// Whether every byte was written is kept, not thrown.
//
// Objects are compressed and written by one writer thread, in the order
// they were handed over, while the caller makes the next page: compressing
// the pages took a third of a long report's time on the caller's thread.
// The writer thread alone touches the device and the byte offsets until
// Finish has joined it; the queue between the two is under m_lock.
class CPdfDocument {
  public:
    // Refers to the device, which must be open for writing and outlive the
    // document, and which nothing else writes to until Finish returns.
    explicit CPdfDocument(QIODevice& device);
    // Waits for the objects handed over; a document not finished stays incomplete.
    ~CPdfDocument();
    CPdfDocument(const CPdfDocument&) = delete;
    CPdfDocument& operator=(const CPdfDocument&) = delete;

    // A new object number, for an object written later.
    int NewObject();
    // Writes object `number` with the body (a dictionary, an array, ...).
    void WriteObject(int number, std::string body);
    // Writes object `number` as a stream: the dictionary's entries (without
    // the brackets and the length) and the data, compressed when asked.
    void WriteStream(int number, std::string dictionaryEntries, std::string data, bool compress);

    // Adds a page of the size in points, whose contents and resources are
    // the objects numbered.
    void AddPage(const QSizeF& points, int contents, int resources);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }

    // Ends the document with its title and the program that made it; true
    // when every byte of it was written.
    bool Finish(const QString& title, const QString& creator);
    // False once a write failed; the rest of the document is then dropped.
    bool IsGood() const { return m_bGood.load(); }

    // A text string of PDF syntax: UTF-16 with its byte order mark, in hex.
    static std::string TextString(const QString& text);

  private:
    struct Job {
        int number = 0;
        std::string head; // a stream's dictionary entries; empty for a plain object
        std::string body;
        bool stream = false;
        bool compress = false;
    };
    void Hand(Job job);
    void WriterLoop();
    void WriteJob(Job& job);
    void StopWriter();
    void Write(std::string_view bytes);
    void StartObject(int number);

    QIODevice& m_device;
    std::atomic<bool> m_bGood{true};
    // The caller's: object numbers given out and the pages.
    int m_nObjects = 0;
    int m_nPagesObject = 0;
    std::vector<int> m_pages;
    // The writer thread's until it is joined: bytes written and each object's offset, by number - 1.
    long long m_nOffset = 0;
    std::vector<long long> m_offsets;
    CZlibDeflater m_deflater;
    std::string m_packed;

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    std::size_t m_nQueuedBytes = 0; // of the bodies in m_jobs
    bool m_bClosing = false;
    std::thread m_writer;
};
