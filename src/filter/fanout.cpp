// The split's event loop, with the channel-message handlers inlined into it.
#include "filter/fanout.h"

#include "filter/channel.h"
#include "smf/event.h"

namespace tracksnip {

void filter_fanout::read_track(smf_input& in, message_buffer& msg) { read_events(in, msg, *this); }

}  // namespace tracksnip
