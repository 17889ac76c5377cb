#pragma once

// Operations the program needs from the operating system, with one
// implementation per platform; callers never see a platform test.
namespace Platform {

// The horizontal logical DPI of the screen. The environment variable
// TOVANE_DPI, when it holds a number, overrides it everywhere; otherwise it is
// the primary screen's logical DPI once a QGuiApplication exists, and 96
// before one exists (file-level constants are scaled during static
// initialisation, when there is no application yet).
int screenDpi();

} // namespace Platform
