#pragma once
// The diagnostic log: an HTML file that a browser shows as preformatted text.
// It starts with the time it was opened, the command line and a report on the
// machine; then one line per message with the process clock, errors in red
// and counted; the error count and the closing time end it. Each line opens
// the file for appending and closes it again, so every line is on disk as
// soon as it is written, and a log deleted while the program runs is made
// anew by the next line.

#include <cstdarg>
#include <cstdio>

#include "host/core/Closers.h"
#include "host/core/w32base.h"

class GHtmlLog {
 public:
  // Creates (or empties) the file and writes the head and the system report.
  // When the file cannot be made nothing is written; later lines try again.
  // A relative name is opened in the working folder only when that is the
  // game's folder (see host::LogFilePath); `path` is where the log went.
  explicit GHtmlLog(const char* file_name);
  virtual ~GHtmlLog();
  GHtmlLog(const GHtmlLog&) = delete;
  GHtmlLog& operator=(const GHtmlLog&) = delete;

  // printf-style; the formatted text is cut to 16383 characters. A line that
  // cannot be written is lost (and an error not counted).
  void Message(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));

  void OpenFile();
  void CloseFile();
  void WriteSystemInfo();

  host::UniqueFile file;
  char lineBuffer[16384];
  int errorCount = 0;
  char path[1024];

 private:
  void WriteLine(bool error, const char* format, va_list args);
  void Banner(const char* name);
  void ReportSystem();
  void ReportProcessors();
  void ReportVideoCard();
  void ReportScreen(HDC screen);
  void ReportMemory();
  void ReportPaths();
};
