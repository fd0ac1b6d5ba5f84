// The replace mode: the first tracks copied verbatim, one byte of one of them changed.
#pragma once

#include <cstdio>

void replace_byte_in_trackdata(int loc, int val);
// Copies tracks 0..n-1 and stores the low 8 bits of val at offset loc of track trk's data.
void replace_byte_in_file(int trk, int loc, int val, FILE* out, int n);
