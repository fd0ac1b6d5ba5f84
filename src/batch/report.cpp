// The report's lines and the summary line.
#include "batch/report.h"

#include "common/json.h"

namespace tracksnip {

static void error_object(json_writer& j, const run_error& e) {
  j.begin_object().key("message").string(e.message).key("track");
  if (e.track > 0)
    j.number(int64_t{e.track});
  else
    j.null();
  j.key("offset");
  if (e.offset)
    j.number(*e.offset);
  else
    j.null();
  j.end_object();
}

std::string report_line(const file_result& f) {
  json_writer j;
  j.begin_object().key("input").string(f.input).key("output").string(f.output);
  j.key("status").string(f.written ? "written" : "failed").key("seconds");
  if (f.written)
    j.number(f.seconds, 6);
  else
    j.null();
  j.key("warnings").begin_array();
  for (const std::string& w : f.warnings) j.string(w);
  j.end_array().key("error");
  if (f.error)
    error_object(j, *f.error);
  else
    j.null();
  j.end_object();
  return on_one_line(j.take()) + "\n";
}

std::string summary_line(const batch_result& batch) {
  size_t written = 0, warned = 0;
  for (const file_result& f : batch.files) {
    written += f.written ? 1 : 0;
    warned += f.written && !f.warnings.empty() ? 1 : 0;
  }
  size_t total = batch.files.size();
  std::string line = std::to_string(total) + (total == 1 ? " file: " : " files: ") + std::to_string(written) +
                     " written, " + std::to_string(total - written) + " failed";
  if (warned > 0) line += ", " + std::to_string(warned) + " warned";
  return line + "\n";
}

}  // namespace tracksnip
