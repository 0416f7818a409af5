#pragma once
// The print server, through the CUPS client library: the default
// destination, whether a destination can print now, and jobs. The server is
// the one the library finds (CUPS_SERVER, ~/.cups/client.conf,
// /etc/cups/client.conf, then the local socket); without a server every
// question answers "none" / "not ready" and every job fails with a Status.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/status.h"

namespace zep::printing {

// The name of the default destination; "" when there is no server or no
// default.
std::string cups_default_destination();

// Every destination's name, the default first.
std::vector<std::string> cups_destinations();

// True when the destination exists, is not stopped and accepts jobs.
bool cups_destination_ready(const std::string& name);

// The formats a job is sent in.
enum class JobFormat {
  kRaw,  // bytes for the printer as they are
  kPdf,  // a PDF the printer's driver renders
};

// Sends `bytes` as one job titled `title`; fails with the server's reason
// when the destination is unknown, refuses jobs or the transfer breaks.
runtime::Status cups_print(const std::string& destination, const std::string& title, std::string_view bytes,
                           JobFormat format);

}  // namespace zep::printing
