/*
 * Talks to the print server through the CUPS client library on its default connection. Destination
 * lists come from cupsGetDests2, with instances left out and the default moved to the front.
 * Readiness sends an IPP Get-Printer-Attributes request for the printer's state and whether it
 * accepts jobs. A print creates a job, starts one raw or PDF document, streams the bytes in chunks
 * and finishes it. last_error reads cupsLastErrorString, so it must come right after the failing
 * library call.
 */
#include "printing/cups.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstring>

namespace zep::printing {
namespace {

// Bytes go out in 64 KiB writes, so 150000 bytes make writes of 65536, 65536 and 18928.
constexpr std::size_t kWriteChunk = 64 * 1024;

// The attributes of the destination's printer, or null.
ipp_t* printer_attributes(const std::string& name) {
  char uri[HTTP_MAX_URI];
  // Addresses the queue by name under the printers path on localhost.
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   name.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  // Only the two attributes the readiness test reads are requested.
  static const char* const kWanted[] = {"printer-state", "printer-is-accepting-jobs"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kWanted);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");  // frees the request
  // Status codes above OK_CONFLICTING are errors; a null response also comes back as null.
  if (response != nullptr && ippGetStatusCode(response) > IPP_STATUS_OK_CONFLICTING) {
    ippDelete(response);
    return nullptr;
  }
  return response;
}

std::string last_error(std::string_view what, const std::string& destination) {
  return std::string(what) + " " + destination + ": " + cupsLastErrorString();
}

}  // namespace

std::string cups_default_destination() {
  // A null name asks for the default destination, and the name is copied before the destination is
  // freed.
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (dest == nullptr) return {};
  std::string name = dest->name;
  cupsFreeDests(1, dest);
  return name;
}

std::vector<std::string> cups_destinations() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    // Instances share their printer's queue, so skipping them lists each queue once.
    if (dests[i].instance != nullptr) continue;
    if (dests[i].is_default)
      names.insert(names.begin(), dests[i].name);
    else
      names.emplace_back(dests[i].name);
  }
  cupsFreeDests(count, dests);
  return names;
}

bool cups_destination_ready(const std::string& name) {
  if (name.empty()) return false;
  ipp_t* attrs = printer_attributes(name);
  if (attrs == nullptr) return false;
  ipp_attribute_t* state = ippFindAttribute(attrs, "printer-state", IPP_TAG_ENUM);
  ipp_attribute_t* accepting = ippFindAttribute(attrs, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  // Both attributes must be present. A stopped printer or one that refuses jobs is not ready; idle
  // or processing counts as ready.
  const bool ready = state != nullptr && ippGetInteger(state, 0) != IPP_PSTATE_STOPPED && accepting != nullptr &&
                     ippGetBoolean(accepting, 0) != 0;
  ippDelete(attrs);
  return ready;
}

runtime::Status cups_print(const std::string& destination, const std::string& title, std::string_view bytes,
                           JobFormat format) {
  if (destination.empty()) return runtime::Status::not_found("no print destination");
  // A job id of 0 means the server did not create the job.
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, destination.c_str(), title.c_str(), 0, nullptr);
  if (job == 0) return runtime::Status::io_error(last_error("cannot create a job on", destination));
  const char* type = format == JobFormat::kRaw ? CUPS_FORMAT_RAW : CUPS_FORMAT_PDF;
  // The final 1 marks this as the job's last document; only CONTINUE means the server is waiting
  // for the data.
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, destination.c_str(), job, title.c_str(), type, 1) !=
      HTTP_STATUS_CONTINUE) {
    // Cancelling keeps an empty job from staying in the queue.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, destination.c_str(), job, 0);
    return runtime::Status::io_error(last_error("cannot start the document on", destination));
  }
  for (std::size_t at = 0; at < bytes.size(); at += kWriteChunk) {
    const std::size_t n = std::min(kWriteChunk, bytes.size() - at);
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data() + at, n) != HTTP_STATUS_CONTINUE) {
      // Finishing reads the server's answer so that the connection stays usable.
      cupsFinishDocument(CUPS_HTTP_DEFAULT, destination.c_str());
      cupsCancelJob2(CUPS_HTTP_DEFAULT, destination.c_str(), job, 0);
      return runtime::Status::io_error(last_error("the job was cut short on", destination));
    }
  }
  // Empty bytes skip the loop and send an empty document.
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, destination.c_str()) > IPP_STATUS_OK_CONFLICTING)
    return runtime::Status::io_error(last_error("the job was refused by", destination));
  return runtime::Status::ok();
}

}  // namespace zep::printing
