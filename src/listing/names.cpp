// The General MIDI Level 1 program names, note names and key names.
#include "listing/names.h"

namespace tracksnip {

// Indexed by the program number from 0, four names to a row, so 40 is "Violin". The size is fixed
// at 128: a dropped entry would still compile, but would shift the names after it and leave a null
// pointer at the end for program_name to build a string from.
static const char* const general_midi_programs[128] = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavi",
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone",
    "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)", "Electric Guitar (clean)",
    "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar", "Guitar harmonics",
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violin", "Viola", "Cello", "Contrabass",
    "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "SynthStrings 1", "SynthStrings 2",
    "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit",
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet",
    "French Horn", "Brass Section", "SynthBrass 1", "SynthBrass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
    "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute",
    "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)",
    "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)",
    "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)",
    "FX 5 (brightness)", "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
    "Sitar", "Banjo", "Shamisen", "Koto",
    "Kalimba", "Bag pipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock",
    "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
    "Telephone Ring", "Helicopter", "Applause", "Gunshot",
};

// The range test comes first, so it guards the table index and also gives none for a bad number on
// the drum channel. Program 40 is "Violin" on channel 0 and "drums" on channel 9.
std::optional<std::string> program_name(int channel, int program) {
  if (program < 0 || program > 127) return std::nullopt;
  if (channel == drum_channel) return "drums";
  return general_midi_programs[program];
}

std::string note_name(int note) {
  static const char* const pitch[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  // The remainder picks the pitch and the quotient the octave: 61 gives 61 % 12 = 1 and 61 / 12 -
  // 1 = 4, so C#4. The note must not be negative, as the remainder would then index before the
  // array. Black keys are named as sharps, so 63 is D#4.
  return std::string(pitch[note % 12]) + std::to_string(note / 12 - 1);
}

std::optional<std::string> key_name(int sharps, bool minor) {
  // Ordered by fifths from seven flats to seven sharps, with no sharps or flats in the middle at
  // index 7.
  static const char* const major[15] = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                        "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
  // Each entry is the relative minor of the major key at the same index, so the two tables must
  // stay aligned.
  static const char* const minors[15] = {"Ab", "Eb", "Bb", "F", "C",  "G",  "D", "A",
                                         "E",  "B",  "F#", "C#", "G#", "D#", "A#"};
  if (sharps < -7 || sharps > 7) return std::nullopt;
  // Adding 7 moves -7..7 onto the indexes 0..14: -3 gives index 4, "Eb major" or "C minor".
  return std::string((minor ? minors : major)[sharps + 7]) + (minor ? " minor" : " major");
}

}  // namespace tracksnip
