"""The mistakes in a cut's options that the command line and the Python module refuse alike,
with the one message both give: each case as the program's options, as the module's keywords
(with "every" among them, a call of cut_pieces), and the message, which the program prints after
"Error: " and the module's tracksnip.Error says as it is. Every case is made on SONG: three
tracks of four bars in 4/4, with the markers "Intro" and "Verse"."""
from smfbuild import eot, ev, meta, smf, tempo, track

NOTES = [e for _ in range(8) for e in (ev(0, 0x90, 60, 64), ev(960, 0x80, 60, 0))]
SONG = smf(1, 480,
           track(tempo(0, 500000), meta(0, 0x58, bytes([4, 2, 24, 8])), meta(0, 0x06, b"Intro"),
                 meta(1920, 0x06, b"Verse"), eot()),
           track(*NOTES, eot()),
           track(ev(0, 0x99, 36, 100), ev(480, 0x89, 36, 0), eot()))

LIST = "needs a list of numbers such as 1,3-5, not "
LENGTH = "needs a length such as 10s, 8bars, 16beats or 1920ticks, not "
BAR = "needs a bar number from 1 or bar:beat such as 9:2.5, not "

REFUSALS = [
    # channels outside 1 to 16, and numbers that are no list
    (["-chns", "17"], {"channels": [17]}, "channels are numbered 1 to 16, not 17"),
    (["-chns", "0"], {"channels": [0]}, "channels are numbered 1 to 16, not 0"),
    (["-chns", "10,99"], {"channels": [10, 99]}, "channels are numbered 1 to 16, not 99"),
    (["-nochns", "17"], {"exclude_channels": (17,)}, "channels are numbered 1 to 16, not 17"),
    (["-chns", "-1"], {"channels": [-1]}, "-chns " + LIST + "-1"),
    (["-chns", "2147483648"], {"channels": [2 ** 31]}, "-chns " + LIST + "2147483648"),
    # empty lists
    (["-chns", ""], {"channels": []}, "-chns " + LIST + "an empty value"),
    (["-trks", ""], {"tracks": ()}, "-trks " + LIST + "an empty value"),
    (["-notrks", ""], {"exclude_tracks": []}, "-notrks " + LIST + "an empty value"),
    (["-nochns", ""], {"exclude_channels": set()}, "-nochns " + LIST + "an empty value"),
    # tracks the file does not have
    (["-trks", "2,9"], {"tracks": [2, 9]}, "track 9 is not in the file (it has 3 tracks)"),
    (["-notrks", "0"], {"exclude_tracks": [0]}, "track 0 is not in the file (it has 3 tracks)"),
    (["-replace", "5,0,0"], {"replace": (5, 0, 0)}, "track 5 is not in the file (it has 3 tracks)"),
    (["-replace", "0,0,999"], {"replace": (0, 0, 999)}, "-replace needs a byte value from 0 to 255, not 999"),
    # bounds out of range, in every unit
    (["-from", "-5"], {"start": -5}, "-from needs a whole number of ticks (0 or more), not -5"),
    (["-to", "2147483648"], {"end": 2 ** 31}, "-to needs a whole number of ticks (0 or more), not 2147483648"),
    (["-tosec", "-1.5"], {"end": -1.5, "unit": "seconds"}, "-tosec needs a number of 0 or more, not -1.5"),
    (["-fromsec", "1:75"], {"start": "1:75", "unit": "seconds"}, "-fromsec needs a number of 0 or more, not 1:75"),
    (["-frombeat", "-2"], {"start": -2, "unit": "beats"}, "-frombeat needs a number of 0 or more, not -2"),
    (["-frombar", "0"], {"start": 0, "unit": "bars"}, "-frombar " + BAR + "0"),
    (["-tobar", "2:x"], {"end": "2:x", "unit": "bars"}, "-tobar " + BAR + "2:x"),
    (["-tobar", "2:0"], {"end": "2:0", "unit": "bars"}, "-tobar " + BAR + "2:0"),
    (["-frombar", "9"], {"start": 9, "unit": "bars"}, "the file has only 4 bars"),
    (["-from", "2000", "-to", "1000"], {"start": 2000, "end": 1000}, "the interval ends before it starts"),
    (["-frommarker", "Bridge"], {"marker_start": "Bridge"},
     'no marker "Bridge" in the file (markers: "Intro", "Verse")'),
    # two bounds for one end
    (["-frombar", "2", "-frommarker", "Verse"], {"start": 2, "unit": "bars", "marker_start": "Verse"},
     "give one start bound, not both -frombar and -frommarker"),
    (["-tosec", "3", "-tomarker", "Verse"], {"end": 3, "unit": "seconds", "marker_end": "Verse"},
     "give one end bound, not both -tosec and -tomarker"),
    # the pieces' lengths
    (["-every", "10"], {"every": "10"}, "-every " + LENGTH + "10"),
    (["-every", "1s", "-hop", "0s"], {"every": "1s", "hop": "0s"}, "-hop " + LENGTH + "0s"),
    (["-every", "marker", "-hop", "1s"], {"every": "marker", "hop": "1s"},
     "-hop goes with -every of a length, not with -every marker"),
    (["-every", "1s", "-replace", "0,0,1"], {"every": "1s", "replace": (0, 0, 1)},
     "-every splits a cut and -replace patches a byte: give one of them"),
]


def case_id(case):
    return " ".join(case[0])
