// readheader: the three words from the first six data bytes; the rest of the chunk is skipped.
#include "smf/header.h"

#include "common/errors.h"

namespace tracksnip {

smf_header readheader(smf_input& in) {
  smf_header h;
  if (!in.open_chunk("MThd")) input_error("expecting MThd", in.position());
  h.format = in.read16bit();
  h.ntrks = in.read16bit();
  h.division = in.read16bit();
  in.ignore_rest_of_track();
  return h;
}

}  // namespace tracksnip
