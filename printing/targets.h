#pragma once
// The places a print run's bytes go on Linux, each an open Target the print
// stream writes into:
//
//   file     a text file in the temporary folder, held exclusively for the
//            run (an open-file-description write lock over the whole file:
//            a second run, on this or another workstation sharing the
//            folder, is told the file is in use and never interleaves);
//            truncated once held, so a refused run leaves the holder's bytes
//            alone. On close a PDF of the same stem is written beside it.
//   device   a port's device file (/dev/usb/lp0, /dev/lp0, /dev/ttyS0, ...)
//            written as it is.
//   job      a CUPS destination: the bytes are collected and sent as one raw
//            job when the target closes (printing/cups.h).
//
// close() is where a file gets its PDF and a job reaches the server; its
// Status says whether everything written arrived. A Target that is
// destroyed without close() drops what it holds (an unsent job is never
// sent; the file keeps the bytes already written).

#include <memory>
#include <string>

#include "printing/print_stream.h"
#include "runtime/base/status.h"

namespace zep::printing {

class Target : public ByteSink {
 public:
  // What the user is told the output is: the file's or device's path, or
  // the destination's name.
  virtual const std::string& name() const = 0;
  // Finishes the output (see above). Called once.
  virtual runtime::Status close() = 0;
};

// The pitch sequences the PDF copy recognises (STRING0, STRING1).
struct Pitch {
  std::string normal;
  std::string condensed;
};

// A text file, held and truncated (with `append`, kept: writing goes on at
// its end); with `pdf` set its close() writes the PDF copy of the whole file
// (same path, ".TXT" replaced by ".pdf", or ".pdf" appended). Fails kLocked
// when another run holds it.
runtime::Result<std::unique_ptr<Target>> open_file_target(const std::string& path, const Pitch* pdf,
                                                          bool append = false);

// A device file opened for writing (no creation, no truncation).
runtime::Result<std::unique_ptr<Target>> open_device_target(const std::string& path);

// A raw job on the CUPS destination `destination`, sent on close.
std::unique_ptr<Target> open_job_target(const std::string& destination, const std::string& title);

// The PDF copy's path for a text file's path.
std::string pdf_path_for(const std::string& text_path);

// The device file of LPTn (n from 1): /dev/usb/lp(n-1) or /dev/lp(n-1),
// whichever exists and can be written; "" when neither.
std::string parallel_device(int port);
// The device file of COMn (n from 1): /dev/ttyS(n-1).
std::string serial_device(int port);

}  // namespace zep::printing
