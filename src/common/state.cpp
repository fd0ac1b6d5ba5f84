// Definitions of the run state and its reset.
#include "common/state.h"

#include <cstdlib>

// Defines the process-wide variables and gives them their starting values for a run. The
// definitions have no initializers, so numbers begin at zero and pointers at null; the -1 marks
// for unset bounds and silent notes hold only once reset_run_state has been called.
int tocopy[32];
int ctocopy[16];
int chnflag;
int trkflag;
int32_t start_tick;
int32_t end_tick;
float start_seconds;
float end_seconds;
int use_seconds;
float start_beats;
float end_beats;
int use_beats;
FILE* msg_out;
std::string out_path;
std::string out_temp;

int format;
int ntrks;
int division;
int in_fd;
unsigned char* in_buf;
const unsigned char* in_ptr;
const unsigned char* in_end;
int64_t in_base;
int64_t in_size;
FILE* fp;
int64_t Mf_toberead;

unsigned char* trackdata;
size_t trackdata_length;
size_t trackdata_size;

unsigned char* Msgbuff;
size_t Msgsize;
size_t Msgindex;

int32_t Mf_currtime;
int32_t Mf_currcopytime;
int32_t max_currtime;
int nochanmsg;
int flag_metaeot;

tempo_segment tempo_array[max_tempo_segments];
int temposize;
int32_t current_tempo;

int32_t notechan[2048];

void reset_run_state() {
  for (int& t : tocopy) t = 1;
  for (int& c : ctocopy) c = 1;
  chnflag = 0;
  trkflag = 0;
  start_tick = -1;
  end_tick = -1;
  start_seconds = -1.0f;
  end_seconds = -1.0f;
  use_seconds = 0;
  start_beats = -1.0f;
  end_beats = -1.0f;
  use_beats = 0;
  msg_out = stdout;
  out_path.clear();
  out_temp.clear();

  format = ntrks = division = 0;
  in_fd = -1;
  in_buf = nullptr;
  in_ptr = in_end = nullptr;
  in_base = 0;
  in_size = 0;
  fp = nullptr;
  Mf_toberead = 0;

  // Freeing null does nothing, so the first reset works too. The pointers are then cleared so that
  // the next reset does not free them twice.
  std::free(trackdata);
  trackdata = nullptr;
  trackdata_length = trackdata_size = 0;
  std::free(Msgbuff);
  Msgbuff = nullptr;
  Msgsize = Msgindex = 0;

  Mf_currtime = Mf_currcopytime = max_currtime = 0;
  nochanmsg = 1;
  flag_metaeot = 0;

  for (tempo_segment& s : tempo_array) s = tempo_segment{};
  temposize = 0;
  // The tempo a MIDI file has until it sets one: 120 quarter notes a minute.
  current_tempo = 500000;

  // Zero would not do for silent, as a note can start at tick 0.
  for (int32_t& n : notechan) n = -1;
}
