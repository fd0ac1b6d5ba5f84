// Writing the output file: big-endian words, the header chunk and whole track chunks.
#pragma once

#include <cstdint>
#include <cstdio>

void write16bit(int value);
void write32bit(uint32_t value);
void mf_write_header_chunk(int format, int ntracks, int division);
// Writes a track chunk's tag and length; its data bytes follow.
void write_track_header(uint32_t length);
// Writes the track buffer as one track chunk.
void mf_write_track_chunk(FILE* out);
// Writes the stand-in for a track the input lacks: a chunk holding only an end-of-track event.
void write_empty_track_chunk(FILE* out);
