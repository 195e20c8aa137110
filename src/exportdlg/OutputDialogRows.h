#pragma once

#include <functional>

class QDialog;
class QLabel;
class QLineEdit;
class QString;
class QVBoxLayout;

// The rows a dialog that makes an output ends with, shared so each such
// dialog reads the same.

// "Save as:" (or another label) with the output's name and "Browse...",
// which calls `browse`. Returns the name's field.
QLineEdit* AddOutputFileRow(QDialog* pDialog, QVBoxLayout* pLayout, const QString& strLabel,
                            const QString& strFile, std::function<void()> browse);

// The line that says, in red and as plain text, why the output was refused
// (hidden until then), and Export / Cancel, which accept or reject the
// dialog. Returns the line.
QLabel* AddRefusalAndButtons(QDialog* pDialog, QVBoxLayout* pLayout);
