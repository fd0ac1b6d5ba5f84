// The names a listing gives to numbers: General MIDI programs, notes and key signatures.
#pragma once

#include <optional>
#include <string>

namespace tracksnip {

// The channel, from 0, that General MIDI gives to percussion (channel 10).
inline constexpr int drum_channel = 9;

// The General MIDI name of a program (0..127) on a channel (from 0): "drums" on the drum
// channel; none outside 0..127.
std::optional<std::string> program_name(int channel, int program);
// The same as a listing shows it, "program N" outside 0..127.
std::string program_text(int channel, int program);
// A note number as a name with its octave, middle C (60) being C4: C-1, C#4, G9.
std::string note_name(int note);
// A key signature by its sharps (flats below 0, -7..7) and mode: "Eb major", "F# minor";
// none outside -7..7.
std::optional<std::string> key_name(int sharps, bool minor);

}  // namespace tracksnip
