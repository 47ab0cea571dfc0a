// The music disc: a data track, then five pieces for the battlefield, each a
// whole number of bars long, as 16-bit stereo FLAC at 44100 frames a second.
//
// Every piece is written out as notes: drum patterns of sixteen steps a bar,
// and bass, rhythm guitar, lead and pad lines of note tokens ("D3/4" is D3
// for four sixteenths, "r/2" a rest, a trailing "m" mutes the note short).
// The instruments are small synthesisers of their own; a plate-like reverb
// and a ping-pong delay glue them together.
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

#include "content.hpp"

namespace content {

namespace {

// Frames per second for the whole disc. Envelope times are in seconds and multiply by this to
// become frames, while oscillator steps are cycles a frame, hertz divided by this.
constexpr int RATE = 44100;
using Buf = std::vector<float>;

// --- oscillators and filters ---------------------------------------------------

double blep(double t, double dt) {
    // Polynomial correction for a jump in a waveform at phase 0. It is non-zero only within one
    // frame of the jump: it runs from -1 at t = 0 up to 0 at t = dt, and from 0 at t = 1 - dt up
    // to 1 just before the wrap. It needs t in [0, 1) and dt as the phase step of one frame.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// The raw ramp falls from +1 to -1 at the wrap. Subtracting the correction brings both sides of
// that jump to 0 (1 - 1 before it, -1 + 1 after it), which tames the aliasing a bare jump would
// cause.
double saw(double phase, double dt) { return 2 * phase - 1 - blep(phase, dt); }

double pulse(double phase, double dt, double width) {
    // A second phase, shifted so that it passes 0 just where the pulse falls: at phase = width the
    // sum is exactly 1 and wraps to 0. The rising edge at phase 0 and this falling edge then each
    // get their own correction, with opposite signs.
    double p2 = phase + (1 - width);
    if (p2 >= 1) p2 -= 1;
    return (phase < width ? 1.0 : -1.0) + blep(phase, dt) - blep(p2, dt);
}

// State-variable filter (trapezoidal); set the cutoff now and then.
struct Svf {
    // ic1 and ic2 are the filter's memory and carry over from frame to frame, so use one filter
    // per voice. With g still 0 the low pass gives silence, so call set before the first run.
    double g = 0, k = 1.4, ic1 = 0, ic2 = 0;
    void set(double cutoff, double q) {
        // The tangent grows without bound towards half the sample rate, so the cutoff is held to
        // 0.45 of the rate, 19845 Hz. The memory is left alone, which lets a note sweep its cutoff
        // while it sounds.
        g = std::tan(PI * std::min(cutoff, RATE * 0.45) / RATE);
        k = 1 / q;
    }
    // Returns the low pass; `band` and `high` take the other outputs.
    double run(double x, double* band = nullptr, double* high = nullptr) {
        // Solves the loop for this frame's band (v1) and low (v2) values directly, with no
        // one-frame delay in the feedback.
        double a1 = 1 / (1 + g * (g + k));
        double v3 = x - ic2;
        double v1 = a1 * ic1 + g * a1 * v3;
        double v2 = ic2 + g * v1;
        // Both memories move on by reflecting about the new value. Each call advances the filter
        // by one frame, so call it once per frame and take the other outputs through the pointers.
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        if (band) *band = v1;
        if (high) *high = x - k * v1 - v2;
        return v2;
    }
};

struct OnePole {
    // low and high share this one state and each call advances it, so an instance should serve one
    // of the two on one channel.
    double y = 0, a = 0;
    // Turns a cutoff in hertz into the share of the remaining distance covered in one frame. A
    // higher cutoff gives a value nearer 1 and so a faster follower.
    void set(double cutoff) { a = 1 - std::exp(-2 * PI * cutoff / RATE); }
    double low(double x) { return y += a * (x - y); }
    double high(double x) { return x - low(x); }
};

// Note 69 is 440 Hz and twelve notes double it, so 57 gives 220. Fractions are allowed, and the
// guitar and pad use them to detune by hundredths of a semitone.
double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

// --- the notes --------------------------------------------------------------------

struct Note {
    // Counted across sections, not within the bar, so render can turn it into a frame without
    // knowing the section.
    int step;   // sixteenths from the start of the piece
    int len;    // sixteenths
    // parse_bar drops rests after counting their length, so the lists that reach the instruments
    // hold sounding notes only.
    int pitch;  // MIDI number, -1 = rest
    bool muted;
    // Only pad_chord reads this. The guitar plays root, fifth and octave whatever the token says.
    int chord;  // pads: 0 = minor, 1 = major, 2 = power (root and fifth)
};

int parse_pitch(const std::string& s, size_t& i) {
    // Semitones above C, in letter order from A, because the letter itself is the index. The
    // letter must be a capital A to G.
    static const int names[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    int p = names[s[i] - 'A'];
    ++i;
    // Sharps and flats move the pitch by one semitone. The flat sign is a small b, so it can't be
    // confused with the note B.
    if (i < s.size() && s[i] == '#') ++p, ++i;
    if (i < s.size() && s[i] == 'b') --p, ++i;
    // The octave is a single digit, and i is left just past it for parse_bar to go on from.
    int octave = s[i++] - '0';
    // Octave 4 starts at 60: "D4" is 2 + 12 * 5 = 62, and "Bb2" is 11 - 1 + 12 * 3 = 46.
    return p + 12 * (octave + 1);
}

// One bar of tokens; the bar must add up to sixteen sixteenths.
void parse_bar(const std::string& bar, int first_step, std::vector<Note>& out) {
    // Sixteenths used so far in this bar; it places each note and is checked against sixteen at
    // the end.
    int at = 0;
    size_t i = 0;
    while (i < bar.size()) {
        if (bar[i] == ' ') {
            ++i;
            continue;
        }
        // Starts as an unmuted rest with a power chord. A pitch, a chord letter or a mute mark
        // then changes only what the token names.
        Note n{first_step + at, 0, -1, false, 2};
        if (bar[i] == 'r') {
            ++i;
        } else {
            n.pitch = parse_pitch(bar, i);
            // The letter before the slash picks the chord: "D3m/16" is D minor and "C3M/16" is C
            // major, each a bar long. It has no effect on muting.
            if (i < bar.size() && bar[i] == 'm') n.chord = 0, ++i;
            else if (i < bar.size() && bar[i] == 'M') n.chord = 1, ++i;
        }
        if (i >= bar.size() || bar[i] != '/') throw std::runtime_error("music: bad token in " + bar);
        ++i;
        int len = 0;
        while (i < bar.size() && std::isdigit(static_cast<unsigned char>(bar[i]))) len = len * 10 + (bar[i++] - '0');
        // The mark after the length is what mutes: "D3/2x" is a short D3 that still takes up two
        // sixteenths.
        if (i < bar.size() && bar[i] == 'x') n.muted = true, ++i;
        n.len = len;
        // Rests advance the position too, so in "r/2 A3/2x" the A3 starts at step 2 of the bar.
        at += len;
        if (n.pitch >= 0) out.push_back(n);
    }
    // A miscounted bar stops the build instead of shifting every later note. It also means that no
    // note can be written across a bar line; a longer sound needs a new note in the next bar.
    if (at != 16) throw std::runtime_error("music: bar of " + std::to_string(at) + " sixteenths: " + bar);
}

using Lines = std::vector<std::string>;

// A stretch of bars in which each part has its own list of bar strings. Lists may be shorter than
// the section, and each cycles by itself: with 8 bars, a two-line kick plays four times while an
// eight-line lead plays once. An empty list leaves the part silent.
struct Section {
    int bars = 0;
    Lines kick, snare, hat, toms;  // sixteen characters a bar, cycled
    Lines bass, guitar, lead, harmony, pad;
    bool crash = true;  // a crash on the first beat
};

struct Song {
    const char* file = "";
    int bpm = 120;
    // In render this only goes into the seed of the drum kit. Changing it alters the drums' noise
    // and doesn't transpose a single note.
    int key = 60;  // MIDI of the key note, for nothing but the reverb's colour
    // Delay of the odd sixteenths as a fraction of a sixteenth; 0 plays straight.
    double swing = 0;
    std::vector<Section> sections;
};

// Gives an empty section with the opening crash switched on; a piece then fills in just the parts
// it wants.
Section bars(int n) {
    Section s;
    s.bars = n;
    return s;
}

Song song(const char* file, int bpm, int key, double swing = 0) {
    Song s;
    s.file = file;
    s.bpm = bpm;
    s.key = key;
    s.swing = swing;
    return s;
}

// --- the mix ----------------------------------------------------------------------

struct Mix {
    // The length is fixed when the mix is made. All four buffers share it, so one index fits them
    // all.
    int frames;
    Buf l, r, verb, echo;  // dry sides, reverb send, delay send
    explicit Mix(int n) : frames(n), l(n), r(n), verb(n), echo(n) {}
    void add(const Buf& v, int at, double gain, double pan, double to_verb, double to_echo) {
        // Equal-power panning: -1 is hard left, 1 is hard right, and 0 gives each side about
        // 0.707, so a sound keeps its loudness wherever it is placed.
        double gl = gain * std::cos((pan + 1) * PI / 4), gr = gain * std::sin((pan + 1) * PI / 4);
        for (size_t i = 0; i < v.size(); ++i) {
            int k = at + static_cast<int>(i);
            // Jitter can put a hit on the very first beat a few frames before the start; those
            // frames are dropped and the rest of the hit still sounds.
            if (k < 0) continue;
            // Tails that run over the end of the piece are cut here, so the length stays a whole
            // number of bars.
            if (k >= frames) break;
            l[k] += static_cast<float>(v[i] * gl);
            r[k] += static_cast<float>(v[i] * gr);
            // The sends take the signal with its gain but without its pan, so the effects are fed
            // in mono and make their own width.
            verb[k] += static_cast<float>(v[i] * gain * to_verb);
            echo[k] += static_cast<float>(v[i] * gain * to_echo);
        }
    }
};

double env_adsr(double t, double len, double a, double d, double s, double rel) {
    // A straight rise to 1 over a, then a fall towards the level s with time constant d. With s =
    // 1, as the pad has it, d makes no difference.
    double e = t < a ? t / a : s + (1 - s) * std::exp(-(t - a) / d);
    // The release multiplies whatever level was reached, so there is no step at t = len. It never
    // quite gets to zero, which is why the instruments make their buffers longer than the note.
    if (t > len) e *= std::exp(-(t - len) / rel);
    return e;
}

// --- drums (one-shots, a few takes each so repeats are not identical) ---------

Buf kick_take(uint64_t seed) {
    // The seed fixes the noise, so the same seed gives the same take in every build.
    Buf b(static_cast<size_t>(RATE * 0.5));
    Rng rng(seed);
    double phase = 0;
    OnePole click;
    click.set(3000);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / RATE;
        // The pitch drops from 164 Hz to 44 Hz with a time constant of 30 ms. Adding up the phase,
        // instead of taking the sine of frequency times time, keeps the wave unbroken while the
        // frequency moves.
        phase += (44 + 120 * std::exp(-t / 0.03)) / RATE;
        double body = std::sin(2 * PI * phase) * std::exp(-t / 0.32);
        // Low-passed noise that dies in a few milliseconds gives the beater's attack; the body
        // alone starts softly from zero.
        double c = click.low(rng.range(-1, 1)) * std::exp(-t / 0.004);
        // Driving the sum into tanh thickens the sound and keeps the take within 0.95 either way.
        b[i] = static_cast<float>(std::tanh(1.8 * body + 1.2 * c) * 0.95);
    }
    return b;
}

Buf snare_take(uint64_t seed) {
    Buf b(static_cast<size_t>(RATE * 0.35));
    Rng rng(seed);
    Svf bp;
    bp.set(3800, 0.6);
    OnePole hp;
    hp.set(900);
    double p1 = 0, p2 = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / RATE;
        // The main tone starts at 266 Hz and settles on 190; a second one stays at 330. Both die
        // faster than the wires, so the hit begins as a drum and ends as noise.
        p1 += (190 * (1 + 0.4 * std::exp(-t / 0.01))) / RATE;
        p2 += 330.0 / RATE;
        double tone = (std::sin(2 * PI * p1) + 0.5 * std::sin(2 * PI * p2)) * std::exp(-t / 0.05);
        double band = 0;
        bp.run(rng.range(-1, 1), &band);
        // The band output still carries some low noise; the high pass at 900 Hz clears it so that
        // it doesn't muddy the tone.
        double wires = hp.high(band * 2.5) * std::exp(-t / 0.13);
        b[i] = static_cast<float>(std::tanh(0.9 * tone + 1.4 * wires) * 0.9);
    }
    return b;
}

Buf hat_take(uint64_t seed, double decay) {
    // Six decay times are enough for the sound to fade: the closed hat (0.035) gets 0.21 s. The
    // open hat (0.22) would need 1.32 s and is held to one second.
    Buf b(static_cast<size_t>(RATE * std::min(1.0, decay * 6)));
    Rng rng(seed);
    Svf hp;
    hp.set(8500, 0.8);
    // A few square partials at odd ratios give the metal.
    const double ratios[6] = {2.0, 3.0, 4.16, 5.43, 6.79, 8.21};
    double ph[6] = {};
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / RATE;
        double metal = 0;
        for (int k = 0; k < 6; ++k) {
            // The partials run from 620 Hz (310 * 2) to about 2545 Hz (310 * 8.21). The high pass
            // then leaves mostly their upper harmonics.
            ph[k] += 310 * ratios[k] / RATE;
            metal += std::fmod(ph[k], 1.0) < 0.5 ? 1 : -1;
        }
        double high = 0;
        hp.run(0.5 * rng.range(-1, 1) + 0.08 * metal, nullptr, &high);
        // The ramp over the first 0.8 ms takes the click off the start.
        b[i] = static_cast<float>(high * std::exp(-t / decay) * std::min(1.0, t / 0.0008));
    }
    return b;
}

Buf crash_take(uint64_t seed) {
    Buf b(static_cast<size_t>(RATE * 2.4));
    Rng rng(seed);
    Svf hp;
    hp.set(5200, 0.7);
    OnePole dark;
    dark.set(9000);
    double ph[5] = {};
    const double f[5] = {420, 587, 793, 1121, 1487};
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / RATE;
        double metal = 0;
        for (int k = 0; k < 5; ++k) {
            ph[k] += f[k] / RATE;
            // Each sine's phase is bent by the partial two places on, wrapping round the five,
            // which spreads the energy over many inharmonic tones.
            metal += std::sin(2 * PI * ph[k] + 3 * std::sin(2 * PI * ph[(k + 2) % 5]));
        }
        double high = 0;
        hp.run(rng.range(-1, 1) + 0.06 * metal, nullptr, &high);
        double e = std::exp(-t / 0.75) * std::min(1.0, t / 0.002);
        // The second filter trims the top after the high pass, leaving a broad band that rings
        // much longer than a hat.
        b[i] = static_cast<float>(dark.low(high) * e * 1.3);
    }
    return b;
}

Buf tom_take(double hz, uint64_t seed) {
    Buf b(static_cast<size_t>(RATE * 0.7));
    Rng rng(seed);
    OnePole lp;
    lp.set(1200);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / RATE;
        // The drum starts half as high again as its pitch and drops to it, so the 196 Hz tom
        // begins at 294 Hz.
        phase += hz * (1 + 0.5 * std::exp(-t / 0.04)) / RATE;
        double body = std::sin(2 * PI * phase) * std::exp(-t / 0.28);
        double skin = lp.low(rng.range(-1, 1)) * std::exp(-t / 0.02);
        b[i] = static_cast<float>(std::tanh(1.5 * body + skin) * 0.9);
    }
    return b;
}

// The drum sounds of one piece, made once and then mixed in as often as needed, since synthesising
// each hit would repeat the same work.
struct Kit {
    std::vector<Buf> kick, snare, hat, open, crash;
    Buf tom_hi, tom_mid, tom_low;
    explicit Kit(uint64_t seed) {
        // render picks a take with below(4), so each of these four lists needs four entries;
        // change both together.
        for (int i = 0; i < 4; ++i) {
            // The seeds are spaced ten apart by instrument, so no two takes in the kit start from
            // the same noise.
            kick.push_back(kick_take(seed + i));
            snare.push_back(snare_take(seed + 10 + i));
            hat.push_back(hat_take(seed + 20 + i, 0.035));
            open.push_back(hat_take(seed + 30 + i, 0.22));
        }
        // The first crash marks the start of a section and the second answers a 'c' in a hat
        // pattern, panned to opposite sides. They can sound together on a first beat.
        crash.push_back(crash_take(seed + 40));
        crash.push_back(crash_take(seed + 41));
        tom_hi = tom_take(196, seed + 50);
        tom_mid = tom_take(131, seed + 51);
        tom_low = tom_take(87, seed + 52);
    }
};

// --- pitched instruments ----------------------------------------------------------

double seconds_of(int steps, int bpm) { return steps * 15.0 / bpm; }

// Bass: saw and sub sine through a plucked low pass, a little drive.
Buf bass_note(double hz, double len, bool muted) {
    // A muted note is capped at 90 ms, but a note that is shorter already keeps its own length.
    double hold = muted ? std::min(len, 0.09) : len;
    // The extra 80 ms is four release time constants, by which time the level is under 2 percent
    // and the end of the buffer can't be heard as a click.
    Buf b(static_cast<size_t>(RATE * (hold + 0.08)));
    Svf lp;
    double ph = 0, sub = 0, dt = hz / RATE;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / RATE;
        // Each new cutoff costs a tangent and an exponential, so it is refreshed every 16 frames,
        // fine enough for a sweep from 1680 Hz down towards 180.
        if (i % 16 == 0) lp.set(180 + 1500 * std::exp(-t / 0.07), 1.1);
        ph += dt;
        if (ph >= 1) ph -= 1;
        // The sine runs at the same pitch as the saw and fills out the fundamental. It needs no
        // wrap because the sine repeats by itself.
        sub += dt;
        double x = 0.55 * saw(ph, dt) + 0.7 * std::sin(2 * PI * sub);
        double y = lp.run(x);
        double e = env_adsr(t, hold, 0.003, 0.25, 0.75, 0.02);
        // The drive comes before the envelope, so the tone keeps its grit while the note fades.
        b[i] = static_cast<float>(std::tanh(1.6 * y) * e);
    }
    return b;
}

// Rhythm guitar: a power chord of detuned saws, overdriven, through a
// speaker-like band. Muted notes are short and darker.
Buf guitar_note(int root, double len, bool muted, uint64_t seed) {
    Rng rng(seed);
    double hold = muted ? std::min(len, 0.11) : len;
    Buf b(static_cast<size_t>(RATE * (hold + 0.12)));
    // Root, fifth and octave with no third, so the same chord fits both minor and major bars.
    const double notes[3] = {static_cast<double>(root), root + 7.0, root + 12.0};
    double ph[6], dt[6];
    for (int k = 0; k < 6; ++k) {
        // Two saws a note, about 7 cents below and above, with up to 2 cents of chance on top.
        // With the random starting phases this makes two takes of one note beat differently.
        double cents = (k % 2 ? 7 : -7) + rng.range(-2, 2);
        dt[k] = midi_hz(notes[k / 2] + cents / 100) / RATE;
        ph[k] = rng.uniform();
    }
    Svf pre, cab;
    pre.set(muted ? 900 : 2200, 0.7);
    cab.set(muted ? 1800 : 4200, 0.9);
    OnePole hp;
    hp.set(110);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / RATE;
        double x = 0;
        for (int k = 0; k < 6; ++k) {
            ph[k] += dt[k];
            if (ph[k] >= 1) ph[k] -= 1;
            // The first two saws are the root and play at full level; the fifth and octave sit
            // behind them.
            x += saw(ph[k], dt[k]) * (k < 2 ? 1.0 : 0.7);
        }
        // Muted notes also fall quickly to a low level while held, which gives the choked sound
        // even before the release.
        double e = env_adsr(t, hold, 0.002, muted ? 0.06 : 0.9, muted ? 0.3 : 0.7, 0.03);
        // The envelope feeds part of the drive, so the distortion thins out as the note decays.
        // Filtering before the drive keeps the top of six saws from turning to fizz.
        double y = std::tanh(4.0 * pre.run(x * 0.25) * (0.6 + 0.4 * e));
        // The second filter tames the harmonics that the drive has added, and the high pass leaves
        // the lowest range to the bass and kick.
        b[i] = static_cast<float>(hp.high(cab.run(y)) * e * 0.8);
    }
    return b;
}

// Lead: a pulse with slowly moving width and a vibrato that grows in, or
// (brass) a pair of saws whose filter opens with the note.
Buf lead_note(double hz, double len, bool brass, uint64_t seed) {
    Rng rng(seed);
    // The extra quarter second leaves room for the release, so a tail overlaps the next note.
    Buf b(static_cast<size_t>(RATE * (len + 0.25)));
    Svf lp;
    double ph = rng.uniform(), ph2 = rng.uniform(), vib = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / RATE;
        vib += 5.3 / RATE;
        // Vibrato of at most 0.6 percent, about 10 cents either way. It starts after 0.15 s and is
        // full at 0.5 s, so short notes stay steady.
        double depth = 0.006 * smoothstep(0.15, 0.5, t);
        double f = hz * (1 + depth * std::sin(2 * PI * vib));
        double dt = f / RATE;
        ph += dt;
        if (ph >= 1) ph -= 1;
        // The second saw runs 0.4 percent sharp, about 7 cents, for a slow beat. It is advanced in
        // both voices but heard only in the brass.
        ph2 += dt * 1.004;
        if (ph2 >= 1) ph2 -= 1;
        double x;
        if (brass) {
            // The cutoff climbs from 500 Hz in the first 0.12 s and then eases back towards 2320,
            // so the brass note swells open instead of being plucked.
            if (i % 16 == 0) lp.set(500 + 2600 * smoothstep(0, 0.12, t) * (0.7 + 0.3 * std::exp(-t / 0.4)), 0.8);
            x = 0.5 * (saw(ph, dt) + saw(ph2, dt));
        } else {
            if (i % 16 == 0) lp.set(1400 + 2400 * std::exp(-t / 0.15), 0.9);
            // The width drifts between 0.20 and 0.44. It has to stay between 0 and 1, or pulse
            // loses its edges.
            x = pulse(ph, dt, 0.32 + 0.12 * std::sin(2 * PI * t * 0.7));
        }
        double e = env_adsr(t, len, brass ? 0.03 : 0.008, 0.4, 0.8, 0.09);
        b[i] = static_cast<float>(lp.run(x) * e * 0.6);
    }
    return b;
}

// Pad: a chord of four detuned saws a note, slow to swell and to fade.
Buf pad_chord(int root, int chord, double len, uint64_t seed) {
    Rng rng(seed);
    // The third is four semitones for major and three for minor. A power chord has no third and
    // takes the shorter list below, which is also what a pad token without a chord letter gets.
    std::vector<double> notes = {static_cast<double>(root), root + (chord == 1 ? 4.0 : 3.0), root + 7.0, root + 12.0};
    if (chord == 2) notes = {static_cast<double>(root), root + 7.0, root + 12.0};
    Buf b(static_cast<size_t>(RATE * (len + 0.6)));
    std::vector<double> ph, dt;
    for (double n : notes)
        for (int k = 0; k < 3; ++k) {
            // Three saws a note, about 9 cents flat, in tune and 9 cents sharp, with up to 2 cents
            // of chance: twelve saws for a minor or major chord, nine for a power chord.
            dt.push_back(midi_hz(n + (k - 1) * 0.09 + rng.range(-0.02, 0.02)) / RATE);
            ph.push_back(rng.uniform());
        }
    Svf lp;
    lp.set(1300, 0.7);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / RATE;
        double x = 0;
        for (size_t k = 0; k < ph.size(); ++k) {
            ph[k] += dt[k];
            if (ph[k] >= 1) ph[k] -= 1;
            x += saw(ph[k], dt[k]);
        }
        double e = env_adsr(t, len, 0.35, 1, 1, 0.35);
        // Dividing by the number of saws keeps three-note and four-note chords at a like level.
        b[i] = static_cast<float>(lp.run(x / ph.size()) * e * 1.1);
    }
    return b;
}

// --- effects ----------------------------------------------------------------------

struct Comb {
    std::vector<float> buf;
    size_t i = 0;
    float store = 0;
    explicit Comb(size_t n) : buf(n) {}
    // One delay line fed back into itself. The oldest sample is taken out before its slot is
    // overwritten, so an echo returns after exactly as many frames as the buffer is long. The
    // feedback must stay below 1 or the loop grows without end.
    float run(float x, float feedback, float damp) {
        float y = buf[i];
        // A low pass inside the loop: the highs lose more on every round, so the tail darkens as
        // it fades.
        store = y * (1 - damp) + store * damp;
        buf[i] = x + store * feedback;
        if (++i == buf.size()) i = 0;
        return y;
    }
};

// Thickens the echoes: a single click comes out inverted at once, then at full size after one
// buffer length, then at 0.5, 0.25 and so on. In series, two of them turn separate echoes into a
// smooth wash.
struct Allpass {
    std::vector<float> buf;
    size_t i = 0;
    explicit Allpass(size_t n) : buf(n) {}
    float run(float x) {
        float b = buf[i];
        buf[i] = x + b * 0.5f;
        if (++i == buf.size()) i = 0;
        return b - x;
    }
};

// A small room of parallel combs and series allpasses a side.
void reverb(const Buf& in, Buf& l, Buf& r, double size) {
    // Delay lengths in frames, all different so that the echoes of the combs rarely fall together
    // and ring as one pitch.
    const size_t cl[6] = {1557, 1617, 1491, 1422, 1277, 1356};
    const size_t al[2] = {556, 441};
    std::vector<Comb> combs_l, combs_r;
    for (size_t n : cl) {
        // size stretches the combs, and with them the decay, but not the allpasses.
        combs_l.emplace_back(static_cast<size_t>(n * size));
        // The right side's lines are 23 frames longer. The two sides get the same mono input, and
        // this difference is what makes the room sound wide.
        combs_r.emplace_back(static_cast<size_t>((n + 23) * size));
    }
    Allpass a_l0(al[0]), a_l1(al[1]), a_r0(al[0] + 23), a_r1(al[1] + 23);
    OnePole pre;
    pre.set(5000);
    for (size_t i = 0; i < in.size(); ++i) {
        // The send is dulled and turned down first, because six combs in parallel, each feeding
        // back 0.84, build up a good deal of level.
        float x = static_cast<float>(pre.low(in[i])) * 0.2f;
        float sl = 0, sr = 0;
        for (auto& c : combs_l) sl += c.run(x, 0.84f, 0.3f);
        for (auto& c : combs_r) sr += c.run(x, 0.84f, 0.3f);
        // The wet sound is added to what is already there, so l and r must hold the dry mix and be
        // at least as long as the input.
        l[i] += a_l1.run(a_l0.run(sl));
        r[i] += a_r1.run(a_r0.run(sr));
    }
}

// Dotted-eighth echoes bouncing from side to side, each darker.
void ping_pong(const Buf& in, Buf& l, Buf& r, int delay) {
    // Two loops of one delay length each, which must be at least one frame. Only the left one
    // hears the input; the right one is fed by the left.
    Buf dl(static_cast<size_t>(delay)), dr(static_cast<size_t>(delay));
    OnePole tone_l, tone_r;
    tone_l.set(3000);
    tone_r.set(3000);
    size_t k = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        // Both old samples are read before either slot is written, as each line feeds the other.
        float ol = dl[k], or_ = dr[k];
        // An input of 1 comes back on the left at full level after one delay, on the right at 0.42
        // after two, and on the left at about 0.18 after three, losing highs each time.
        dl[k] = static_cast<float>(tone_l.low(in[i] + or_ * 0.42));
        dr[k] = static_cast<float>(tone_r.low(ol * 0.42));
        l[i] += ol;
        r[i] += or_;
        if (++k == dl.size()) k = 0;
    }
}

// --- one piece --------------------------------------------------------------------

template <typename F>
void each_bar(const Section& s, const Lines& lines, int first_bar, F f) {
    // An absent part plays nothing, and returning here also keeps the modulo below from dividing
    // by zero.
    if (lines.empty()) return;
    // The line is chosen by the bar's place in the section, so cycles restart with each section,
    // while f gets the bar number counted from the start of the piece.
    for (int b = 0; b < s.bars; ++b) f(first_bar + b, lines[static_cast<size_t>(b) % lines.size()]);
}

// Turns one piece into interleaved 16-bit frames: every note and hit is synthesised and added to
// the mix, the effects are laid over the dry sound, and the result is levelled. All randomness is
// seeded from the piece itself, so the output is repeatable.
std::vector<int16_t> render(const Song& song) {
    // At 112 beats a bar is 10584000 / 112 = 94500 frames. A tempo that doesn't divide evenly
    // would be rounded down and the piece would run slightly short.
    const int bar_frames = RATE * 240 / song.bpm;  // the tempos are chosen to make this whole
    int bars = 0;
    for (const Section& s : song.sections) bars += s.bars;
    // The first piece has 28 bars of 94500 frames, which is 2646000 frames or exactly 60 seconds.
    const int frames = bars * bar_frames;
    auto frame_of = [&](int step) {
        // Swing delays the off sixteenths.
        double pos = step + ((step % 2) ? song.swing : 0);
        // Worked out from the absolute step each time, so rounding never adds up. At 112 beats a
        // sixteenth is 5906.25 frames, and adding rounded steps would drift.
        return static_cast<int>(std::lround(pos * bar_frames / 16.0));
    };
    Mix mix(frames);
    Kit kit(static_cast<uint64_t>(song.bpm) * 7 + static_cast<uint64_t>(song.key));
    // One generator serves the jitter and the choice of takes in turn, so adding a single drum hit
    // changes the small variations of all hits after it.
    Rng human(static_cast<uint64_t>(song.bpm) * 13);
    // Up to 60 frames early or late, about 1.4 ms: enough to loosen the drums without sounding out
    // of time. Pitched notes aren't jittered.
    auto jitter = [&]() { return static_cast<int>(human.range(-60, 60)); };

    int first_bar = 0;
    for (const Section& s : song.sections) {
        const int first_step = first_bar * 16;
        // Placed exactly on the bar line, without jitter, and slightly right.
        if (s.crash) mix.add(kit.crash[0], frame_of(first_step), 0.5, 0.35, 0.25, 0);
        // Drums.
        auto drums = [&](const Lines& lines, auto play) {
            each_bar(s, lines, first_bar, [&](int bar, const std::string& pat) {
                // Unlike note bars, drum patterns aren't checked: a short string leaves the rest
                // of the bar silent and anything past sixteen characters is ignored. Every
                // character but '.' is a hit.
                for (int i = 0; i < 16 && i < static_cast<int>(pat.size()); ++i)
                    if (pat[static_cast<size_t>(i)] != '.') play(pat[static_cast<size_t>(i)], frame_of(bar * 16 + i) + jitter(), i);
            });
        };
        // 'X' is an accent and any other mark is a normal hit.
        drums(s.kick, [&](char c, int at, int) {
            mix.add(kit.kick[static_cast<size_t>(human.below(4))], at, c == 'X' ? 0.95 : 0.8, 0, 0.04, 0);
        });
        drums(s.snare, [&](char c, int at, int) {
            // 'g' is a ghost note, far softer than both the accent and the normal hit.
            double g = c == 'X' ? 0.8 : c == 'g' ? 0.22 : 0.6;
            mix.add(kit.snare[static_cast<size_t>(human.below(4))], at, g, -0.05, 0.3, 0);
        });
        drums(s.hat, [&](char c, int at, int i) {
            // Closed hats are louder on the four beats than between them, which gives a plain row
            // of 'x' a pulse. Open hats and crashes have fixed levels.
            double g = (i % 4 == 0 ? 0.3 : 0.22) * (c == 'X' ? 1.3 : 1.0);
            if (c == 'o') mix.add(kit.open[static_cast<size_t>(human.below(4))], at, 0.22, -0.3, 0.12, 0);
            else if (c == 'c') mix.add(kit.crash[1], at, 0.45, -0.35, 0.25, 0);
            else mix.add(kit.hat[static_cast<size_t>(human.below(4))], at, g, -0.3, 0.05, 0);
        });
        drums(s.toms, [&](char c, int at, int) {
            // 'h' and 'm' choose the high and middle toms, and any other mark the low one. Each
            // has its own place, so a run from high to low crosses from left to right.
            const Buf& t = c == 'h' ? kit.tom_hi : c == 'm' ? kit.tom_mid : kit.tom_low;
            mix.add(t, at, 0.7, c == 'h' ? -0.4 : c == 'm' ? 0.1 : 0.45, 0.25, 0);
        });
        // Pitched parts.
        auto notes = [&](const Lines& lines) {
            // Notes for the whole section, parsed afresh for each part. A line that cycles is
            // parsed again for every bar, because its steps differ.
            std::vector<Note> out;
            each_bar(s, lines, first_bar, [&](int bar, const std::string& b) { parse_bar(b, bar * 16, out); });
            return out;
        };
        // The note is cut 10 ms short so that repeats of the same pitch are heard as separate
        // notes.
        for (const Note& n : notes(s.bass))
            mix.add(bass_note(midi_hz(n.pitch), seconds_of(n.len, song.bpm) - 0.01, n.muted), frame_of(n.step), 0.55,
                    0, 0.02, 0);
        // A running seed that gives each guitar, lead, harmony and pad note its own detuning and
        // phases. It starts again in every section, so a section repeated with the same parts
        // sounds the same apart from its drums.
        uint64_t take = 1;
        for (const Note& n : notes(s.guitar)) {
            double len = seconds_of(n.len, song.bpm) - 0.015;
            // Two takes, one a side, a hair apart: a double-tracked guitar.
            mix.add(guitar_note(n.pitch, len, n.muted, take++ * 31 + song.bpm), frame_of(n.step), 0.3, -0.85, 0.08, 0);
            // The right take starts 260 frames, about 6 ms, after the left. With its own seed it
            // reads as a second player, where a plain copy would collapse to the centre.
            mix.add(guitar_note(n.pitch, len, n.muted, take++ * 37 + song.bpm), frame_of(n.step) + 260, 0.3, 0.85, 0.08, 0);
        }
        // Tempo alone picks the lead voice: the pieces at 84 and 100 beats get brass, the faster
        // ones the pulse. Moving a tempo across 100 changes its sound.
        const bool brass = song.bpm <= 100;
        for (const Note& n : notes(s.lead))
            mix.add(lead_note(midi_hz(n.pitch), seconds_of(n.len, song.bpm) * 0.92, brass, take++), frame_of(n.step),
                    0.36, 0.1, 0.3, 0.22);
        for (const Note& n : notes(s.harmony))
            mix.add(lead_note(midi_hz(n.pitch), seconds_of(n.len, song.bpm) * 0.92, brass, take++), frame_of(n.step),
                    0.22, -0.35, 0.35, 0.15);
        for (const Note& n : notes(s.pad))
            mix.add(pad_chord(n.pitch, n.chord, seconds_of(n.len, song.bpm), take++), frame_of(n.step), 0.3, 0, 0.4, 0);
        // Must come last, since every part above places its notes from this section's first bar.
        first_bar += s.bars;
    }

    // Both effects read sends that are complete by now, and neither hears the other. They come
    // before the master so that the peak found there includes them.
    reverb(mix.verb, mix.l, mix.r, 1.0);
    // Three sixteenths of a bar, so the echoes keep time with the piece. Only the lead and harmony
    // send to it.
    ping_pong(mix.echo, mix.l, mix.r, bar_frames * 3 / 16);

    // Master: a gentle low cut, then the loudest moment brought to a set
    // level through a soft knee; the last half bar fades to silence so the
    // piece ends exactly on its bar line.
    OnePole cut_l, cut_r;
    cut_l.set(28);
    cut_r.set(28);
    // Starts just above zero so that an entirely silent piece doesn't divide by zero.
    double peak = 1e-9;
    for (int i = 0; i < frames; ++i) {
        // The peak has to be taken after this cut, because removing the lows changes the height of
        // the waves. That is why levelling needs a second pass.
        mix.l[i] = static_cast<float>(cut_l.high(mix.l[i]));
        mix.r[i] = static_cast<float>(cut_r.high(mix.r[i]));
        peak = std::max({peak, std::fabs(static_cast<double>(mix.l[i])), std::fabs(static_cast<double>(mix.r[i]))});
    }
    // One gain for both sides, which keeps the stereo balance. The loudest sample becomes 1.5
    // before the curve.
    const double drive = 1.5 / peak;
    const int fade = bar_frames / 2;
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        // A cosine fade: 1 at the first frame of the last half bar and practically 0 at the final
        // frame, with no corner at either end.
        double g = i >= frames - fade ? 0.5 + 0.5 * std::cos(PI * (i - (frames - fade)) / fade) : 1;
        for (int c = 0; c < 2; ++c) {
            double x = (c ? mix.r[i] : mix.l[i]) * drive;
            // The loudest sample lands on 0.7 of full scale, about 22937, so the conversion can't
            // overflow. The curve lifts quieter ones: half the peak gives tanh(0.75) / tanh(1.5),
            // about 0.70 of the top instead of 0.5.
            double y = std::tanh(x) / std::tanh(1.5) * 0.7 * g;
            // Left then right for each frame, the order in which flac hands them to the encoder.
            pcm[static_cast<size_t>(2 * i + c)] = static_cast<int16_t>(std::lround(y * 32767));
        }
    }
    return pcm;
}

// --- FLAC through libsndfile, into memory -------------------------------------

struct Memory {
    // Stands in for a file on disk: the callbacks below get it as their user pointer and keep pos
    // as the file position.
    std::vector<uint8_t> bytes;
    sf_count_t pos = 0;
};

sf_count_t mem_length(void* m) { return static_cast<sf_count_t>(static_cast<Memory*>(m)->bytes.size()); }
sf_count_t mem_seek(sf_count_t offset, int whence, void* m) {
    Memory& f = *static_cast<Memory*>(m);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.pos : static_cast<sf_count_t>(f.bytes.size());
    // A position before the start is held at zero. One past the end is allowed, and mem_write then
    // fills the gap with zeros when it grows the vector.
    f.pos = std::max<sf_count_t>(0, base + offset);
    return f.pos;
}
sf_count_t mem_read(void* ptr, sf_count_t count, void* m) {
    Memory& f = *static_cast<Memory*>(m);
    // Gives at most what is left, and nothing when the position is at or past the end, so a short
    // count signals the end of the data.
    sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, static_cast<sf_count_t>(f.bytes.size()) - f.pos));
    if (n > 0) std::memcpy(ptr, f.bytes.data() + f.pos, static_cast<size_t>(n));
    f.pos += n;
    return n;
}
sf_count_t mem_write(const void* ptr, sf_count_t count, void* m) {
    Memory& f = *static_cast<Memory*>(m);
    // Grows only when the write passes the end. Otherwise it overwrites in place, which the
    // encoder relies on when it goes back to complete the stream's header.
    if (f.pos + count > static_cast<sf_count_t>(f.bytes.size())) f.bytes.resize(static_cast<size_t>(f.pos + count));
    std::memcpy(f.bytes.data() + f.pos, ptr, static_cast<size_t>(count));
    f.pos += count;
    return count;
}
sf_count_t mem_tell(void* m) { return static_cast<Memory*>(m)->pos; }

std::vector<uint8_t> flac(const std::vector<int16_t>& pcm) {
    SF_VIRTUAL_IO io{mem_length, mem_seek, mem_read, mem_write, mem_tell};
    // Must outlive the encoder handle, which writes into it until it is closed.
    Memory mem;
    SF_INFO info{};
    info.samplerate = RATE;
    info.channels = 2;
    // For writing, rate, channels and format must all be set before the open.
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
    if (!f) throw std::runtime_error(std::string("music: FLAC encoder: ") + sf_strerror(nullptr));
    // Compression runs from 0 to 1 and must be set before any audio is written. It trades time for
    // size; the samples come back unchanged either way.
    double level = 0.5;
    sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    // The library counts frames, one sample for each side, so this is half the number of values.
    sf_count_t frames = static_cast<sf_count_t>(pcm.size() / 2);
    if (sf_writef_short(f, pcm.data(), frames) != frames) throw std::runtime_error("music: FLAC write failed");
    // Closing flushes the last block and finishes the header, so the bytes are complete only after
    // this call.
    sf_close(f);
    return mem.bytes;
}

// --- the pieces -------------------------------------------------------------------

// "Advance": a march that turns into a rock anthem. D minor, 112 beats a minute.
Song advance() {
    Song s = song("02-advance.flac", 112, 62);
    // Two lines over a four-bar intro, so the second, with its busier ending, comes in bars two
    // and four.
    const Lines march_snare = {"X.xgx.xgX.xgx.x.", "X.xgx.xgX.xxX.xx"};
    const Lines rock_kick = {"X.......x.x.....", "X.......x.x...x."};
    const Lines rock_snare = {"....X.......X...", "....X.......X.gg"};
    const Lines eighths = {"x.x.x.x.x.x.x.x."};
    // Eight lines for eight bars. The chug and bass below have the same count and move together
    // with it, so an added or removed bar must be matched in all three.
    const Lines theme = {"D4/3 D4/1 F4/2 A4/2 A4/4 G4/2 F4/2", "E4/3 F4/1 E4/2 D4/2 C4/4 D4/4",
                         "D4/3 D4/1 F4/2 Bb4/2 Bb4/4 A4/2 G4/2", "A4/6 G4/2 E4/4 C4/4",
                         "D4/3 D4/1 F4/2 A4/2 A4/4 G4/2 F4/2", "E4/3 F4/1 E4/2 D4/2 C4/4 D4/4",
                         "F4/4 G4/4 A4/4 Bb4/4", "E4/4 A4/4 C#5/8"};
    const Lines chug = {"D3/2 D3/1x D3/1x D3/2x D3/2x D3/2 D3/1x D3/1x D3/2x D3/2x",
                        "D3/2 D3/1x D3/1x D3/2x D3/2x D3/2 D3/1x D3/1x F3/2 E3/2",
                        "Bb2/2 Bb2/1x Bb2/1x Bb2/2x Bb2/2x Bb2/2 Bb2/1x Bb2/1x Bb2/2x Bb2/2x",
                        "C3/2 C3/1x C3/1x C3/2x C3/2x C3/2 C3/1x C3/1x C3/2x C3/2x",
                        "D3/2 D3/1x D3/1x D3/2x D3/2x D3/2 D3/1x D3/1x D3/2x D3/2x",
                        "D3/2 D3/1x D3/1x D3/2x D3/2x D3/2 D3/1x D3/1x F3/2 E3/2",
                        "Bb2/2 Bb2/1x Bb2/1x Bb2/2x Bb2/2x C3/2 C3/1x C3/1x C3/2x C3/2x", "A2/16"};
    const Lines bass_a = {"D2/2 D2/2 D2/2 D3/2 D2/2 D2/2 D2/2 C3/2", "D2/2 D2/2 D2/2 D3/2 D2/2 D2/2 F2/2 E2/2",
                          "Bb1/2 Bb1/2 Bb1/2 Bb2/2 Bb1/2 Bb1/2 Bb1/2 A2/2", "C2/2 C2/2 C2/2 C3/2 C2/2 C2/2 C2/2 E2/2",
                          "D2/2 D2/2 D2/2 D3/2 D2/2 D2/2 D2/2 C3/2", "D2/2 D2/2 D2/2 D3/2 D2/2 D2/2 F2/2 E2/2",
                          "Bb1/2 Bb1/2 Bb1/2 Bb2/2 C2/2 C2/2 C2/2 C3/2", "A1/2 A1/2 A1/2 A2/2 A1/2 A1/2 G2/2 E2/2"};
    Section intro = bars(4);
    intro.snare = march_snare;
    intro.kick = {"X.......X.......", "X.......X.......", "X.......X.......", "X.......X...X.X."};
    intro.guitar = {"D3/8 r/8", "D3/8 r/8", "D3/8 r/8", "D3/4 r/4 D3/2x D3/2x D3/2x D3/2x"};
    intro.bass = {"D2/8 r/8", "D2/8 r/8", "D2/8 r/8", "D2/4 r/4 D2/2 D2/2 D2/2 D2/2"};
    // One line covers the whole section: the chord is struck again in each bar.
    intro.pad = {"D3m/16"};
    Section verse = bars(8);
    verse.kick = rock_kick;
    verse.snare = rock_snare;
    verse.hat = eighths;
    verse.guitar = chug;
    verse.bass = bass_a;
    verse.lead = theme;
    Section chorus = bars(8);
    chorus.kick = {"X..x..x.X..x..x."};
    // Four lines in eight bars, so the fill in the last one closes both halves.
    chorus.snare = {"....X.......X...", "....X.......X...", "....X.......X...", "....X.......XxXx"};
    chorus.hat = {"c.o.o.o.o.o.o.o.", "x.o.o.o.o.o.o.o.", "x.o.o.o.o.o.o.o.", "x.o.o.o.o.o.o.o."};
    chorus.guitar = {"G2/16", "G2/12 F2/4", "D3/16", "D3/12 C3/4", "Bb2/16", "C3/16", "A2/16", "A2/8 A2/2x A2/2x A2/2x A2/2x"};
    chorus.bass = {"G1/4 G1/4 G1/4 G2/4", "G1/4 G1/4 G1/4 F2/4", "D2/4 D2/4 D2/4 D3/4", "D2/4 D2/4 D2/4 C3/4",
                   "Bb1/4 Bb1/4 Bb1/4 Bb2/4", "C2/4 C2/4 C2/4 C3/4", "A1/4 A1/4 A1/4 A2/4", "A1/4 A1/4 E2/4 C#2/4"};
    chorus.lead = {"G4/4 Bb4/4 D5/6 C5/2", "Bb4/4 A4/4 G4/8", "F4/4 A4/4 D5/6 E5/2", "F5/8 E5/4 D5/4",
                   "D5/6 C5/2 Bb4/4 D5/4", "E5/6 D5/2 C5/4 E5/4", "E5/8 C#5/4 A4/4", "A4/12 r/4"};
    chorus.harmony = {"D4/4 G4/4 Bb4/6 A4/2", "G4/4 F4/4 D4/8", "D4/4 F4/4 A4/6 C5/2", "D5/8 C5/4 A4/4",
                      "Bb4/6 A4/2 F4/4 Bb4/4", "C5/6 Bb4/2 G4/4 C5/4", "C#5/8 A4/4 E4/4", "E4/12 r/4"};
    chorus.pad = {"G3m/16", "G3m/16", "D3m/16", "D3m/16", "Bb2M/16", "C3M/16", "A2M/16", "A2M/16"};
    // A copy of the verse with every part in it. What isn't replaced below, such as the kick and
    // hat, plays on as before.
    Section reprise = verse;
    // With six bars the eight-line lists would stop in the middle of the phrase, so lead, guitar
    // and bass get their own six, reusing five and ending on a held A chord.
    reprise.bars = 6;
    reprise.harmony = {"A3/3 A3/1 D4/2 F4/2 F4/4 E4/2 D4/2", "C4/3 D4/1 C4/2 A3/2 G3/4 A3/4",
                       "Bb3/3 Bb3/1 D4/2 F4/2 F4/4 F4/2 D4/2", "E4/6 E4/2 C4/4 G3/4", "A3/3 A3/1 D4/2 F4/2 F4/4 E4/2 D4/2",
                       "C#4/16"};
    reprise.lead = {theme[0], theme[1], theme[2], theme[3], theme[0], "A4/16"};
    reprise.guitar = {chug[0], chug[1], chug[2], chug[3], chug[0], "A2/16"};
    reprise.bass = {bass_a[0], bass_a[1], bass_a[2], bass_a[3], bass_a[0], "A1/4 A1/4 A1/4 C#2/4"};
    reprise.snare = {"....X.......X...", "....X.......X...", "....X.......X...", "....X.......X...",
                     "....X.......X...", "....X...X.X.XXXX"};
    Section ending = bars(2);
    ending.kick = {"X.....X.....X...", "X..............."};
    ending.snare = {"X.....X.....X...", "X..............."};
    ending.toms = {"..............ll", "................"};
    ending.guitar = {"D3/6 D3/6 D3/4", "D3/16"};
    ending.bass = {"D2/6 D2/6 D2/4", "D2/16"};
    ending.lead = {"D5/6 F5/6 E5/4", "D5/16"};
    ending.pad = {"D3m/16"};
    s.sections = {intro, verse, chorus, reprise, ending};
    return s;
}

// "Crossfire": a fast, tight riff in E minor, 144 beats a minute.
Song crossfire() {
    Song s = song("03-crossfire.flac", 144, 64);
    // Four muted E's, then accents in the gaps: 4 + 2 + 2 + 2 + 2 + 1 + 1 + 2 makes sixteen.
    // riff_b is the same for twelve steps and changes only the last four.
    const std::string riff = "E2/1x E2/1x E2/1x E2/1x G2/2 E2/1x E2/1x A2/2 E2/1x E2/1x Bb2/1 A2/1 G2/2";
    const std::string riff_b = "E2/1x E2/1x E2/1x E2/1x G2/2 E2/1x E2/1x A2/2 E2/1x E2/1x D3/2 B2/2";
    const std::string turn = "C3/4 C3/2x C3/2x D3/4 D3/2x D3/2x";
    // The same rhythm as the guitar an octave lower and unmuted, so the two lock together. Change
    // one and the other should follow.
    const std::string bass_riff = "E1/1 E1/1 E1/1 E1/1 G1/2 E1/1 E1/1 A1/2 E1/1 E1/1 Bb1/1 A1/1 G1/2";
    const std::string bass_riff_b = "E1/1 E1/1 E1/1 E1/1 G1/2 E1/1 E1/1 A1/2 E1/1 E1/1 D2/2 B1/2";
    const std::string bass_turn = "C2/2 C2/2 C2/2 C2/2 D2/2 D2/2 D2/2 D2/2";
    const Lines drive_kick = {"X.x...x.X.x...x."};
    const Lines back = {"....X.......X...", "....X.......X...", "....X.......X...", "....X...X.X.XXXX"};
    const Lines hats = {"x.x.x.x.x.x.x.x."};
    Section intro = bars(4);
    intro.crash = false;
    intro.guitar = {riff, riff_b, riff, turn};
    // Bars of dots keep the list in step with the section: the kick waits two bars while guitar
    // and hat play alone.
    intro.kick = {"................", "................", "X.......X.......", "X.X.X.X.X.X.X.X."};
    intro.snare = {"................", "................", "....X.......X...", "X.X.X.X.XXXXXXXX"};
    intro.hat = {"x.x.x.x.x.x.x.x."};
    Section a = bars(8);
    // The riff cycle of four bars runs twice under the eight-bar section.
    a.guitar = {riff, riff_b, riff, turn};
    a.bass = {bass_riff, bass_riff_b, bass_riff, bass_turn};
    a.kick = drive_kick;
    a.snare = back;
    a.hat = hats;
    Section a_lead = a;
    a_lead.lead = {"B4/4 E5/4 G5/2 F#5/2 E5/4", "D5/4 E5/2 B4/10", "B4/4 E5/4 G5/2 A5/2 B5/4", "A5/2 G5/2 F#5/4 E5/4 D5/4",
                   "B4/4 E5/4 G5/2 F#5/2 E5/4", "D5/4 E5/2 B4/6 A4/2 B4/2", "G4/2 A4/2 B4/4 D5/2 E5/2 G5/4",
                   "A5/4 G5/4 F#5/8"};
    Section b = bars(8);
    b.guitar = {"C3/16", "D3/16", "E3/12 E3/2x E3/2x", "E3/4 E3/2x E3/2x E3/4 D3/4", "C3/16", "D3/16",
                "B2/16", "B2/4 B2/2x B2/2x B2/2x B2/2x B2/2x B2/2x"};
    b.bass = {"C2/2 C2/2 C2/2 C2/2 C2/2 C2/2 C2/2 C2/2", "D2/2 D2/2 D2/2 D2/2 D2/2 D2/2 D2/2 D2/2",
              "E1/2 E1/2 E1/2 E1/2 E1/2 E1/2 E1/2 E1/2", "E1/2 E1/2 E1/2 E1/2 E1/2 E1/2 D2/2 D2/2",
              "C2/2 C2/2 C2/2 C2/2 C2/2 C2/2 C2/2 C2/2", "D2/2 D2/2 D2/2 D2/2 D2/2 D2/2 D2/2 D2/2",
              "B1/2 B1/2 B1/2 B1/2 B1/2 B1/2 B1/2 B1/2", "B1/2 B1/2 B1/2 B1/2 B1/2 B1/2 F#1/2 A1/2"};
    b.kick = {"X.x.x.x.X.x.x.x."};
    b.snare = back;
    b.hat = {"c.o.o.o.o.o.o.o.", "x.o.o.o.o.o.o.o."};
    b.lead = {"E5/6 G5/2 E5/4 C5/4", "F#5/6 A5/2 F#5/4 D5/4", "G5/8 F#5/4 E5/4", "B4/16",
              "C5/4 E5/4 G5/4 E5/4", "D5/4 F#5/4 A5/4 F#5/4", "F#5/8 D#5/8", "B4/8 r/8"};
    b.harmony = {"C5/6 E5/2 C5/4 G4/4", "D5/6 F#5/2 D5/4 A4/4", "E5/8 D5/4 B4/4", "G4/16",
                 "G4/4 C5/4 E5/4 C5/4", "A4/4 D5/4 F#5/4 D5/4", "D#5/8 B4/8", "F#4/8 r/8"};
    b.pad = {"C3M/16", "D3M/16", "E3m/16", "E3m/16", "C3M/16", "D3M/16", "B2M/16", "B2M/16"};
    Section reprise = a_lead;
    // Half the length of the section it copies, so only the first four of its eight lead lines are
    // heard, over one full riff cycle.
    reprise.bars = 4;
    Section ending = bars(4);
    ending.guitar = {riff, riff_b, "E2/4 E2/4 G2/4 A2/4", "E2/16"};
    ending.bass = {bass_riff, bass_riff_b, "E1/4 E1/4 G1/4 A1/4", "E1/16"};
    ending.kick = {"X.x...x.X.x...x.", "X.x...x.X.x...x.", "X...X...X...X...", "X..............."};
    ending.snare = {"....X.......X...", "....X...X.X.XXXX", "X...X...X...X...", "X..............."};
    ending.hat = {"x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x.", "c...c...c...c...", "c..............."};
    ending.lead = {"B4/4 E5/4 G5/2 F#5/2 E5/4", "D5/4 E5/2 B4/10", "B4/4 B4/4 D5/4 D5/4", "E5/16"};
    s.sections = {intro, a, a_lead, b, reprise, ending};
    return s;
}

// "No Man's Land": slow and uneasy, C minor, 84 beats a minute, half time.
Song no_mans_land() {
    Song s = song("04-no-mans-land.flac", 84, 60);
    Section intro = bars(4);
    intro.crash = false;
    intro.pad = {"C3m/16", "C3m/16", "Ab2M/16", "G2M/16"};
    intro.toms = {"l.......l.l.....", "l.......l.l.....", "l.......l.l.....", "l.......l.l.m.h."};
    intro.bass = {"C2/16", "C2/16", "Ab1/16", "G1/16"};
    intro.hat = {"....x.......x...", "....x.......x...", "....x.......x...", "....x.......x.x."};
    Section a = bars(8);
    a.pad = {"C3m/16", "Ab2M/16", "F2m/16", "G2M/16", "C3m/16", "Ab2M/16", "Bb2M/16", "G2M/16"};
    a.bass = {"C2/6 C2/2 C2/8", "Ab1/6 Ab1/2 Ab1/8", "F1/6 F1/2 F1/8", "G1/6 G1/2 G1/4 B1/4",
              "C2/6 C2/2 C2/8", "Ab1/6 Ab1/2 Ab1/8", "Bb1/6 Bb1/2 Bb1/8", "G1/6 G1/2 G1/4 D2/4"};
    a.kick = {"X.........X.....", "X.........X..x.."};
    // The snare falls on step 8 alone, once a bar instead of on steps 4 and 12. That is what makes
    // the half-time feel; the step grid is unchanged.
    a.snare = {"........X.......", "........X.....g."};
    a.hat = {"x.x.x.x.x.x.x.x."};
    a.lead = {"G4/8 Eb4/4 F4/4", "G4/8 C5/8", "Ab4/6 G4/2 F4/8", "G4/16",
              "G4/8 Eb4/4 F4/4", "G4/4 Ab4/4 C5/8", "D5/6 C5/2 Bb4/8", "B4/8 D5/8"};
    Section b = bars(6);
    b.pad = {"Ab2M/16", "Bb2M/16", "C3m/16", "C3m/16", "F2m/16", "G2M/16"};
    b.guitar = {"Ab2/16", "Bb2/16", "C3/16", "C3/8 Bb2/8", "F2/16", "G2/8 G2/2x G2/2x G2/2x G2/2x"};
    b.bass = {"Ab1/4 Ab1/4 Ab1/4 Ab1/4", "Bb1/4 Bb1/4 Bb1/4 Bb1/4", "C2/4 C2/4 C2/4 C2/4", "C2/4 C2/4 Bb1/4 Bb1/4",
              "F1/4 F1/4 F1/4 F1/4", "G1/4 G1/4 G1/2 G1/2 G1/2 G1/2"};
    b.kick = {"X.........X.....", "X.........X.....", "X.........X.....", "X.........X.....", "X.........X.....",
              "X.......X.X.X.X."};
    b.snare = {"........X.......", "........X.......", "........X.......", "........X.......", "........X.......",
               "........X.X.XXXX"};
    b.hat = {"o...o...o...o...", "x...o...x...o..."};
    b.toms = {"................", "..............mm", "................", "............hhmm", "................",
              "l.l.l.l........."};
    b.lead = {"C5/8 Eb5/8", "D5/8 F5/8", "G5/12 F5/2 Eb5/2", "D5/8 C5/8", "C5/6 Ab4/2 F4/8", "G4/8 B4/8"};
    b.harmony = {"Ab4/8 C5/8", "Bb4/8 D5/8", "Eb5/12 D5/2 C5/2", "Bb4/8 G4/8", "Ab4/6 F4/2 C4/8", "D4/8 G4/8"};
    Section ending = bars(2);
    ending.pad = {"C3m/16", "C3m/16"};
    ending.bass = {"C2/16", "C1/16"};
    ending.toms = {"l.......l.......", "l..............."};
    ending.lead = {"G4/8 Eb4/4 D4/4", "C4/16"};
    ending.kick = {"X...............", "X..............."};
    s.sections = {intro, a, b, ending};
    return s;
}

// "Shell Shock": syncopated and restless, A minor, 126 beats a minute.
Song shell_shock() {
    // The one piece with swing. It moves only odd steps, such as the second note of "A1/3 A1/1",
    // which starts on step 3.
    Song s = song("05-shell-shock.flac", 126, 57, 0.12);
    const Lines bass_a = {"A1/3 A1/1 r/2 A2/2 r/2 A1/2 G1/2 C2/2", "A1/3 A1/1 r/2 A2/2 r/2 A1/2 E2/2 G2/2",
                          "F1/3 F1/1 r/2 F2/2 r/2 F1/2 E1/2 F1/2", "G1/3 G1/1 r/2 G2/2 r/2 G1/2 A1/2 B1/2"};
    // The chords answer on the eighths between the beats, steps 2, 6, 10 and 14. Those are even
    // and stay straight; only the last chop, on step 15, is swung.
    const Lines chops = {"r/2 A3/2x r/2 A3/2x r/2 A3/2x r/2 A3/1x A3/1x", "r/2 A3/2x r/2 A3/2x r/2 A3/2x r/2 A3/1x A3/1x",
                         "r/2 F3/2x r/2 F3/2x r/2 F3/2x r/2 F3/1x F3/1x", "r/2 G3/2x r/2 G3/2x r/2 G3/2x G3/4"};
    const Lines groove_kick = {"X..x..x...x..x..", "X..x..x...x....x"};
    const Lines groove_snare = {"....X..g.g..X...", "....X..g....X.gX"};
    // Plays steps 3, 7, 11 and 15 besides the even ones, so the swing is heard all through the
    // bar.
    const Lines groove_hat = {"x.xxx.xxx.xxx.xx"};
    Section intro = bars(2);
    intro.kick = {"X...............", "X.....X.....X..."};
    intro.snare = {"..........X.X.X.", "....X.X.X.XXXXXX"};
    intro.toms = {"....hhmmll......", "................"};
    intro.bass = {"A1/16", "A1/4 r/4 A1/4 G1/4"};
    Section a = bars(8);
    a.bass = bass_a;
    a.guitar = chops;
    a.kick = groove_kick;
    a.snare = groove_snare;
    a.hat = groove_hat;
    a.lead = {"E5/2 r/2 E5/2 D5/2 C5/2 A4/4 r/2", "C5/2 D5/2 E5/4 G5/2 E5/2 D5/4", "C5/2 r/2 C5/2 A4/2 F4/2 A4/4 C5/2",
              "B4/4 D5/4 G4/8", "E5/2 r/2 E5/2 D5/2 C5/2 A4/4 r/2", "C5/2 D5/2 E5/4 A5/2 G5/2 E5/4",
              "F5/2 E5/2 D5/2 C5/2 A4/4 C5/4", "B4/4 G4/4 A4/8"};
    Section b = bars(8);
    b.guitar = {"D3/16", "D3/12 D3/2x D3/2x", "A2/16", "A2/12 A2/2x A2/2x", "F2/16", "G2/16", "E2/16",
                "E2/4 E2/2x E2/2x E2/2x E2/2x E2/2x E2/2x"};
    // Groups of 3 + 3 + 2 steps, twice a bar, pull against the straight beat of the snare.
    b.bass = {"D2/3 D2/3 D2/2 D2/3 D2/3 C2/2", "D2/3 D2/3 D2/2 D2/3 D2/3 E2/2", "A1/3 A1/3 A1/2 A1/3 A1/3 G1/2",
              "A1/3 A1/3 A1/2 A1/3 A1/3 C2/2", "F1/3 F1/3 F1/2 F1/3 F1/3 E1/2", "G1/3 G1/3 G1/2 G1/3 G1/3 A1/2",
              "E1/3 E1/3 E1/2 E1/3 E1/3 E1/2", "E1/3 E1/3 E1/2 E1/2 G#1/2 B1/2 D2/2"};
    b.kick = {"X.....X...X.....", "X.....X...X...x."};
    b.snare = {"....X.......X...", "....X.......X...", "....X.......X...", "....X.......X.gg"};
    b.hat = {"c.o.o.o.o.o.o.o.", "x.o.o.o.o.o.o.o."};
    b.lead = {"F5/6 E5/2 D5/4 A4/4", "F5/4 G5/4 A5/8", "E5/6 D5/2 C5/4 A4/4", "C5/4 D5/4 E5/8",
              "A5/6 G5/2 F5/4 C5/4", "D5/4 E5/4 F5/4 G5/4", "G#5/8 E5/8", "B4/4 D5/4 E5/8"};
    b.pad = {"D3m/16", "D3m/16", "A2m/16", "A2m/16", "F2M/16", "G2M/16", "E2M/16", "E2M/16"};
    // The first section again, with its lead unchanged and a second voice added to it.
    Section a2 = a;
    a2.harmony = {"C5/2 r/2 C5/2 B4/2 A4/2 E4/4 r/2", "A4/2 B4/2 C5/4 E5/2 C5/2 B4/4",
                  "A4/2 r/2 A4/2 F4/2 C4/2 F4/4 A4/2", "G4/4 B4/4 D4/8", "C5/2 r/2 C5/2 B4/2 A4/2 E4/4 r/2",
                  "A4/2 B4/2 C5/4 E5/2 D5/2 C5/4", "D5/2 C5/2 A4/2 A4/2 F4/4 A4/4", "G4/4 E4/4 E4/8"};
    Section breakdown = bars(2);
    breakdown.crash = false;
    breakdown.bass = {bass_a[0], "A1/3 A1/1 r/2 A2/2 E2/2 G2/2 A2/2 C3/2"};
    breakdown.kick = groove_kick;
    breakdown.snare = {"....X..g.g..X...", "....X...X.X.XXXX"};
    breakdown.toms = {"................", "........hhmmll.."};
    Section ending = bars(2);
    ending.kick = {"X..x..x...x..x..", "X..............."};
    ending.snare = {"....X..g.g..X...", "X..............."};
    ending.hat = {"x.xxx.xxx.xxx.xx", "c..............."};
    ending.bass = {bass_a[0], "A1/16"};
    ending.guitar = {chops[0], "A2/16"};
    ending.lead = {"E5/2 r/2 E5/2 D5/2 C5/2 A4/4 r/2", "A4/16"};
    s.sections = {intro, a, b, a2, breakdown, ending};
    return s;
}

// "Last Tank Standing": a broad anthem, F major and D minor, 100 beats a minute.
Song last_stand() {
    // 100 beats is the fastest tempo that still gets the brass lead in render.
    Song s = song("06-last-tank-standing.flac", 100, 65);
    const Lines big_kick = {"X.......X.......", "X.......X.x....."};
    const Lines big_snare = {"....X.......X...", "....X.......X...", "....X.......X...", "....X...X.X.XXXX"};
    Section intro = bars(4);
    intro.crash = false;
    intro.pad = {"F3M/16", "C3M/16", "D3m/16", "Bb2M/16"};
    // The toms carry the intro without kick or snare, and the last bar climbs from low to high,
    // moving from right to left as it goes.
    intro.toms = {"l...l...l...l...", "l...l...l...l...", "l...l...l.l.l.l.", "llmmllmmhhmmhhhh"};
    intro.bass = {"F1/16", "C2/16", "D2/16", "Bb1/16"};
    intro.lead = {"C5/16", "G4/16", "A4/16", "Bb4/8 C5/8"};
    Section a = bars(8);
    a.pad = {"F3M/16", "C3M/16", "D3m/16", "Bb2M/16", "F3M/16", "C3M/16", "Bb2M/16", "C3M/16"};
    a.guitar = {"F2/16", "C3/16", "D3/16", "Bb2/16", "F2/16", "C3/16", "Bb2/16", "C3/8 C3/2x C3/2x C3/2x C3/2x"};
    a.bass = {"F1/4 F1/4 F1/4 F1/4", "C2/4 C2/4 C2/4 C2/4", "D2/4 D2/4 D2/4 D2/4", "Bb1/4 Bb1/4 Bb1/4 Bb1/4",
              "F1/4 F1/4 F1/4 F1/4", "C2/4 C2/4 C2/4 C2/4", "Bb1/4 Bb1/4 Bb1/4 Bb1/4", "C2/4 C2/4 E2/4 C2/4"};
    a.kick = big_kick;
    a.snare = big_snare;
    a.hat = {"x.x.x.x.x.x.x.x."};
    a.lead = {"A4/6 C5/2 F5/8", "E5/6 D5/2 C5/8", "D5/4 E5/4 F5/4 A5/4", "G5/12 F5/4",
              "A4/6 C5/2 F5/8", "G5/6 F5/2 E5/8", "D5/4 C5/4 Bb4/4 D5/4", "C5/16"};
    Section b = bars(8);
    b.pad = {"D3m/16", "Bb2M/16", "F3M/16", "C3M/16", "D3m/16", "Bb2M/16", "G2m/16", "C3M/16"};
    b.guitar = {"D3/16", "Bb2/16", "F2/16", "C3/16", "D3/16", "Bb2/16", "G2/16", "C3/4 C3/2x C3/2x C3/2x C3/2x C3/4"};
    // Eighth notes where the section before had quarters, so the music pushes on at the same
    // tempo.
    b.bass = {"D2/2 D2/2 D2/2 D2/2 D2/2 D2/2 D2/2 D2/2", "Bb1/2 Bb1/2 Bb1/2 Bb1/2 Bb1/2 Bb1/2 Bb1/2 Bb1/2",
              "F1/2 F1/2 F1/2 F1/2 F1/2 F1/2 F1/2 F1/2", "C2/2 C2/2 C2/2 C2/2 C2/2 C2/2 C2/2 C2/2",
              "D2/2 D2/2 D2/2 D2/2 D2/2 D2/2 D2/2 D2/2", "Bb1/2 Bb1/2 Bb1/2 Bb1/2 Bb1/2 Bb1/2 Bb1/2 Bb1/2",
              "G1/2 G1/2 G1/2 G1/2 G1/2 G1/2 G1/2 G1/2", "C2/2 C2/2 C2/2 C2/2 C2/2 C2/2 E2/2 G2/2"};
    b.kick = {"X.x.....X.x.....", "X.x.....X.x...x."};
    b.snare = big_snare;
    b.hat = {"c.o.o.o.o.o.o.o.", "x.o.o.o.o.o.o.o.", "x.o.o.o.o.o.o.o.", "x.o.o.o.o.o.o.o."};
    b.lead = {"F5/8 E5/4 D5/4", "D5/8 C5/4 Bb4/4", "C5/6 A4/2 F4/8", "G4/8 C5/8",
              "F5/8 G5/4 A5/4", "Bb5/8 A5/4 G5/4", "G5/6 F5/2 D5/8", "E5/16"};
    b.harmony = {"D5/8 C5/4 A4/4", "Bb4/8 A4/4 F4/4", "A4/6 F4/2 C4/8", "E4/8 G4/8",
                 "D5/8 E5/4 F5/4", "F5/8 F5/4 D5/4", "D5/6 D5/2 Bb4/8", "C5/16"};
    Section ending = bars(4);
    ending.pad = {"F3M/16", "C3M/16", "Bb2M/16", "F3M/16"};
    ending.guitar = {"F2/16", "C3/16", "Bb2/8 C3/8", "F2/16"};
    ending.bass = {"F1/4 F1/4 F1/4 F1/4", "C2/4 C2/4 C2/4 C2/4", "Bb1/4 Bb1/4 C2/4 C2/4", "F1/16"};
    ending.kick = {"X.......X.......", "X.......X.......", "X...X...X.X.X.X.", "X..............."};
    ending.snare = {"....X.......X...", "....X.......X...", "X...X...X.XXXXXX", "X..............."};
    ending.hat = {"x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x.", "................", "c..............."};
    ending.lead = {"A4/6 C5/2 F5/8", "G5/6 F5/2 E5/8", "D5/4 F5/4 E5/4 G5/4", "F5/16"};
    ending.harmony = {"F4/6 A4/2 C5/8", "E5/6 C5/2 C5/8", "Bb4/4 D5/4 C5/4 E5/4", "C5/16"};
    s.sections = {intro, a, b, ending};
    return s;
}

}  // namespace

void make_music(Content& out) {
    // The disc's first track is a data track, as on a game's own CD.
    out.add_text("cd/01-data.bin", "TANKFALL DATA TRACK\r\nThis track holds no audio.\r\n");
    const std::vector<Song> songs = {advance(), crossfire(), no_mans_land(), shell_shock(), last_stand()};
    // Sized before the threads start and not resized while they run. Each thread writes only its
    // own slot and reads its own piece, so no lock is needed.
    std::vector<std::vector<uint8_t>> files(songs.size());
    std::vector<std::thread> workers;
    for (size_t i = 0; i < songs.size(); ++i)
        workers.emplace_back([&, i] { files[i] = flac(render(songs[i])); });
    // All threads must be done before the results are read and before the lists they refer to go
    // out of scope.
    for (auto& w : workers) w.join();
    // Only this thread touches out, so the order of the files doesn't depend on which piece
    // finished first.
    for (size_t i = 0; i < songs.size(); ++i) out.files.push_back({std::string("cd/") + songs[i].file, files[i]});
}

}  // namespace content
