// The channel-message filter: one copy handler per message kind.
#pragma once

void copy_noteoff(int channel, int note, int velocity);
void copy_noteon(int channel, int note, int velocity);
void copy_pressure(int channel, int note, int pressure);
void copy_parameter(int channel, int controller, int value);
void copy_program(int channel, int program);
void copy_chanpressure(int channel, int pressure);
void copy_pitchbend(int channel, int c1, int c2);
