#pragma once

#include <QGuiApplication>

#include <memory>

// The GUI application that pages and captions need (fonts). Without a
// platform named, the one without any display: writing a file needs none,
// and a display that is named but cannot be reached would end the run.
// Null when one exists already.
std::unique_ptr<QGuiApplication> MakeOffscreenApplication();
