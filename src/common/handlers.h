// The event handlers that the parser calls directly. They are defined by the filter (src/filter);
// declaring them here keeps the parser free of any dependency on the filter.
#pragma once

// A channel message: status 0x80..0xEF, its data bytes (c2 is 0 for one-byte kinds).
void chanmessage(int status, int c1, int c2);
// A meta event of the given type; its data are in the message buffer.
void metaevent(int type);
// A system-exclusive message; the message buffer holds F0 and its data.
void sysex();
// True when the current event lies beyond the interval's end: the parser stops there.
int cut_ending();
