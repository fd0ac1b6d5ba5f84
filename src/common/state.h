// The run state of one tracksnip run: every process-wide variable, declared once here.
// Each block names the subsystem that owns it; reset_run_state() puts all of it back to its start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Command line and copy driver (src/cli).
extern int tocopy[32];        // track i (from 0) is written
extern int ctocopy[16];       // channel c (from 0) is copied
extern int chnflag;           // a channel list was given
extern int trkflag;           // a track list was given (tracks past the 32nd are then dropped)
extern int32_t start_tick;    // interval start, -1 unset
extern int32_t end_tick;      // interval end, -1 unset
extern float start_seconds;   // negative: unset
extern float end_seconds;
extern int use_seconds;       // a seconds option was given
extern float start_beats;     // negative: unset
extern float end_beats;
extern int use_beats;         // a beat option was given
extern FILE* msg_out;         // where texts meant for standard output go (stderr when the MIDI goes to stdout)
extern std::string out_path;  // the file finally written (symbolic links followed); empty before it is opened
extern std::string out_temp;  // the temporary renamed over out_path at the end; empty when written directly

// Standard MIDI File container (src/smf).
extern int format;
extern int ntrks;
extern int division;
// The input, read from in_fd through one large buffer (or served from memory when in_fd is -1).
extern int in_fd;
extern unsigned char* in_buf;        // the buffer
extern const unsigned char* in_ptr;  // the next byte to read
extern const unsigned char* in_end;  // the end of the bytes in the buffer
extern int64_t in_base;              // input offset of in_buf[0]
extern int64_t in_size;              // bytes in the input, bounds every first allocation
extern FILE* fp;              // the output (a temporary beside the output path, or the device itself)
extern int64_t Mf_toberead;   // bytes of the current chunk not yet read; below 0 once read past its end

// Track buffer: the output track being produced. It grows as needed.
extern unsigned char* trackdata;
extern size_t trackdata_length;
extern size_t trackdata_size;

// Message buffer: the data of the meta or system-exclusive event being handled.
extern unsigned char* Msgbuff;
extern size_t Msgsize;
extern size_t Msgindex;

// Event parser clocks (src/smf) and re-timing clock (src/filter).
extern int32_t Mf_currtime;       // absolute time of the input event being handled
extern int32_t Mf_currcopytime;   // input time up to which the output track has been written
extern int32_t max_currtime;      // latest time reached by any parsed track
extern int nochanmsg;             // no channel message of this track at or after start_tick
extern int flag_metaeot;          // this track was cut at the interval's end

// Tempo map (src/tempo).
struct tempo_segment {
  int32_t tick;
  int32_t tempo;     // microseconds per quarter note from tick on
  float seconds;     // time at tick
};
constexpr int max_tempo_segments = 1999;
extern tempo_segment tempo_array[max_tempo_segments];
extern int temposize;
extern int32_t current_tempo;

// Note table (src/filter): index channel * 128 + note; -1 silent, else the note-on's time.
extern int32_t notechan[2048];

// Puts every variable above back to its value at program start and releases both buffers.
void reset_run_state();
