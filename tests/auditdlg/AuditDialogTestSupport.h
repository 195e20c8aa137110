#pragma once

// Logs for the dialog and report tests, read from files as the player reads them.

#include "audit/AuditTestSupport.h"
#include "audit/CAuditLogFile.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

#include <string>
#include <vector>

namespace auditdlg_test {

using audit_test::Document;
using audit_test::Entry;

// Loads a log written from entry elements, in UTC.
inline CAuditLog LoadLog(const std::vector<std::string>& entries, const std::string& id = "RE-42")
{
    const audit_test::ScopedTimeZone utc("UTC");
    const qvvtest::TempFolder folder;
    CAuditLogFile record;
    record.Load(folder.File("log.qvva", Document(entries, id)));
    EXPECT_TRUE(record.m_bLoaded);
    return record.m_log;
}

// One event of `count` imports with short details, at one-minute steps.
inline std::vector<std::string> ManyImports(int count, const std::string& event = "EV-1")
{
    std::vector<std::string> entries;
    for (int i = 0; i < count; ++i) {
        char time[32];
        std::snprintf(time, sizeof time, "2015-06-%02dT%02d:%02d:00Z", 1 + i / 1440, i / 60 % 24, i % 60);
        entries.push_back(Entry("ImportRE", event, time, "Imported copy " + std::to_string(i)));
    }
    return entries;
}

// The pages of a PDF file that Qt wrote (or the empty report): its page objects.
inline int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = file.readAll();
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// Whether every page of the PDF lies in landscape: its media box is wider than high.
inline bool PdfIsLandscape(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)"));
    auto matches = box.globalMatch(QString::fromLatin1(file.readAll()));
    bool any = false;
    while (matches.hasNext()) {
        const auto match = matches.next();
        if (match.captured(1).toDouble() <= match.captured(2).toDouble())
            return false;
        any = true;
    }
    return any;
}

} // namespace auditdlg_test
