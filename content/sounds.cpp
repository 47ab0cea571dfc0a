// The 29 samples, synthesised: 8-bit unsigned mono at 11000 samples a second,
// in a RIFF file holding only a "fmt " and then a "data" chunk.
//
// Loops (engine, turret motors, cricket, alarm, flames, airplane, beat) are
// made of whole cycles of their tones, and their noise is cross-faded end into
// start, so a sample that restarts itself plays on without a click. The turret
// start parts end, and the stop parts begin, exactly on a cycle of the loop.
#include <algorithm>
#include <functional>

#include "content.hpp"

namespace content {

namespace {

constexpr int RATE = 11000;
using Wave = std::vector<double>;

int samples(double seconds) { return static_cast<int>(std::lround(seconds * RATE)); }
double tsec(int i) { return static_cast<double>(i) / RATE; }

// One-pole low pass; cutoff in Hz may change every sample.
struct LowPass {
    double y = 0;
    double operator()(double x, double cutoff) {
        double a = 1 - std::exp(-2 * PI * std::min(cutoff, RATE * 0.45) / RATE);
        y += a * (x - y);
        return y;
    }
};

// Band pass (constant peak gain), centre and Q may change every sample.
struct BandPass {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x, double f, double q) {
        double w = 2 * PI * std::min(f, RATE * 0.45) / RATE, alpha = std::sin(w) / (2 * q);
        double b0 = alpha, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * std::cos(w), a2 = 1 - alpha;
        double y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

struct Noise {
    Rng rng;
    explicit Noise(uint64_t seed) : rng(seed) {}
    double operator()() { return rng.uniform() * 2 - 1; }
};

double envelope(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Band-limited wave from a phase in cycles: harmonic k has amplitude amp(k).
// Harmonics fade out over the top 1100 Hz of the band, so a falling pitch
// lets them in gradually instead of switching each one on with a click.
double harmonics(double phase, double f0, const std::function<double(int)>& amp) {
    const double top = RATE * 0.45, soft = RATE * 0.1;
    double s = 0;
    for (int k = 1; k * f0 < top && k < 64; ++k)
        s += amp(k) * std::min(1.0, (top - k * f0) / soft) * std::sin(2 * PI * k * phase);
    return s;
}

// Fades the last `seconds` of a one-shot sound to silence.
void fade_out(Wave& w, double seconds) {
    const int n = std::min(static_cast<int>(w.size()), samples(seconds));
    for (int i = 0; i < n; ++i) {
        double f = static_cast<double>(i) / n;
        w[w.size() - 1 - i] *= f * f * (3 - 2 * f);
    }
}

void normalize(Wave& w, double peak) {
    double m = 1e-9;
    for (double v : w) m = std::max(m, std::fabs(v));
    for (double& v : w) v *= peak / m;
}

// Makes a seamless loop of n samples from a wave of n + fade samples.
Wave loop_crossfade(const Wave& w, int n) {
    int fade = static_cast<int>(w.size()) - n;
    Wave out(w.begin(), w.begin() + n);
    for (int i = 0; i < fade; ++i) {
        double f = static_cast<double>(i) / fade;
        out[i] = w[i] * f + w[n + i] * (1 - f);
    }
    return out;
}

std::vector<uint8_t> wav_bytes(const Wave& w) {
    std::vector<uint8_t> data;
    for (double v : w) data.push_back(static_cast<uint8_t>(std::clamp<long>(std::lround(128 + 127 * v), 0, 255)));
    if (data.size() % 2) data.push_back(128);  // keep the chunk even
    std::vector<uint8_t> f;
    auto tag = [&f](const char* s) {
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(s[i]));
    };
    auto u32 = [&f](uint32_t v) {
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&f](uint16_t v) {
        f.push_back(static_cast<uint8_t>(v));
        f.push_back(static_cast<uint8_t>(v >> 8));
    };
    tag("RIFF");
    u32(static_cast<uint32_t>(4 + 8 + 16 + 8 + data.size()));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);      // PCM
    u16(1);      // mono
    u32(RATE);
    u32(RATE);   // bytes a second
    u16(1);      // block align
    u16(8);      // bits
    tag("data");
    u32(static_cast<uint32_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// --- explosions and shots --------------------------------------------------------
//
// The mixer adds voices at full level and clips hard, and the game stacks its
// sounds: a salvo or a MIRV plays ten or twelve at once, a flame thrower one
// every second frame. So every sound leaves headroom (shots and blasts peak
// near 0.6 of full scale, loops and interface sounds lower), and a sound is
// loud only briefly: a sharp attack, then a body well below its peak.

// Largest RMS over 10 ms windows.
double loudest_rms(const Wave& w) {
    const int win = samples(0.01);
    double best = 1e-9;
    for (size_t i = 0; i + win <= w.size(); i += win / 2) {
        double e = 0;
        for (size_t j = i; j < i + win; ++j) e += w[j] * w[j];
        best = std::max(best, std::sqrt(e / win));
    }
    return best;
}

// A blast: a crack, a bang that falls away within a few hundredths of a
// second, and a low rumble that dies over `decay` seconds. Levels are of full
// scale: the crack's peak, the bang's and the rumble's loudest RMS. The
// energy of the first tenth of a second is what ten stacked blasts add up.
Wave boom(double len, double f0, double f1, double bright, double decay, uint64_t seed, double crackle,
          double crack_peak, double bang_rms, double rumble_rms) {
    const int n = samples(len);
    Wave crack(n), bang(n), rumble(n);
    Noise noise(seed);
    LowPass lp, lp2, bang_lp, crack_lp;
    double phase = 0;
    Rng pops(seed + 1);
    double pop = 0;
    for (int i = 0; i < n; ++i) {
        double t = tsec(i);
        double x = noise();
        crack[i] = (x - crack_lp(x, 1500)) * envelope(t, 0.0003, 0.003);
        double f = f1 + (f0 - f1) * std::exp(-t / 0.03);
        phase += f / RATE;
        bang[i] = (bang_lp(x, 400 + bright * std::exp(-t / 0.03)) * 2 + 0.3 * std::sin(2 * PI * phase)) *
                  envelope(t, 0.002, 0.025);
        double env = envelope(t, 0.01, decay);
        double cutoff = 150 + 0.3 * bright * std::exp(-t / (decay * 0.5));
        // crackle follows the envelope, so no lone pop stands out of the tail
        if (pops.uniform() < crackle * env) pop = pops.range(-1, 1) * env;
        pop *= 0.8;
        rumble[i] = lp2(lp(x, cutoff), cutoff * 1.5) * env + 0.1 * pop * (t > 0.05 ? 1 : 0);
    }
    normalize(crack, crack_peak);
    const double b = bang_rms / loudest_rms(bang), r = rumble_rms / loudest_rms(rumble);
    Wave w(n);
    for (int i = 0; i < n; ++i) w[i] = crack[i] + b * bang[i] + r * rumble[i];
    fade_out(w, len * 0.3);
    return w;
}

// A rocket leaving the barrel: a hiss rising into a roar that fades with the
// rocket, quieter than the blast it ends in.
Wave rocket_launch() {
    Wave w(samples(1.3));
    Noise noise(41);
    BandPass bp;
    LowPass lp;
    Rng r(42);
    for (size_t i = 0; i < w.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        double n = noise();
        double hiss = bp(n, 600 + 1600 * std::min(1.0, t / 0.4), 0.9) * 2.2;
        double roar = lp(n, 300) * 3;
        double crack = r.uniform() < 0.01 ? r.range(-0.6, 0.6) : 0;
        double env = std::min(1.0, t / 0.06) * std::exp(-std::max(0.0, t - 0.12) / 0.3);
        w[i] = (hiss + roar + crack) * env;
    }
    fade_out(w, 0.5);
    normalize(w, 0.42);
    return w;
}

Wave thud() {
    Wave w(samples(0.35));
    Noise noise(51);
    LowPass lp;
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        phase += (38 + 40 * std::exp(-t / 0.03)) / RATE;
        w[i] = std::sin(2 * PI * phase) * envelope(t, 0.002, 0.08) + lp(noise(), 350) * 3 * envelope(t, 0.001, 0.04);
    }
    fade_out(w, 0.1);
    normalize(w, 0.5);
    return w;
}

// One puff of the flame thrower, which sends one every second frame: short,
// soft at both ends and pure noise (a tone would add up in step), so the
// repeats blend into one roar.
Wave flame_burst() {
    const double len = 0.14;
    Wave w(samples(len));
    Noise noise(61);
    LowPass lp, lp2, low;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        double cut = 900 + 1800 * std::exp(-t / 0.05);
        double x = noise();
        double n = lp2(lp(x, cut), cut) * 2.2 + low(x, 180) * 2.5;
        double env = std::sin(PI * std::min(1.0, t / 0.035) / 2);
        env *= smoothstep(len, len * 0.3, t);
        w[i] = n * env;
    }
    normalize(w, 0.29);
    return w;
}

Wave missile_whoosh() {
    Wave w(samples(1.1));
    Noise noise(71);
    BandPass bp, bp2;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        double f = 700 + 2400 * std::exp(-t / 0.25);
        double n = noise();
        double env = std::min(1.0, t / 0.04) * std::exp(-std::max(0.0, t - 0.05) / 0.12);
        w[i] = (bp(n, f, 2.0) * 2 + bp2(n, f * 0.5, 1.0)) * env;
    }
    fade_out(w, 0.2);
    normalize(w, 0.32);
    return w;
}

// One zap of the laser pods, fired every second frame: a falling tone with a
// soft start and a short tail, a little over a tenth of a second.
Wave laser_zap() {
    const double len = 0.12;
    Wave w(samples(len));
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        double f = 520 + 1900 * std::exp(-t / 0.035);
        f *= 1 + 0.03 * std::sin(2 * PI * 40 * t);
        phase += f / RATE;
        double sq = harmonics(phase, f, [](int k) { return (k % 2) ? 1.0 / (k * k) : 0.0; });
        double env = std::sin(PI * std::min(1.0, t / 0.012) / 2) * std::exp(-t / 0.05) * smoothstep(len, len * 0.5, t);
        w[i] = sq * env;
    }
    normalize(w, 0.28);
    return w;
}

Wave shield_zap() {
    Wave w(samples(0.5));
    Noise noise(81);
    Rng r(82);
    double phase = 0, jitter = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        if (i % 60 == 0) jitter = r.range(-0.15, 0.15);
        double f = (110 + 300 * std::exp(-t / 0.08)) * (1 + jitter);
        phase += f / RATE;
        double saw = harmonics(phase, f, [](int k) { return 1.0 / k; });
        double ring = std::sin(2 * PI * 940 * t);
        double spark = noise() * (r.uniform() < 0.3 ? 1 : 0.2);
        w[i] = (saw * (0.6 + 0.4 * ring) + 0.35 * spark) * envelope(t, 0.004, 0.15);
    }
    fade_out(w, 0.15);
    normalize(w, 0.5);
    return w;
}

// --- little clicks and chimes ----------------------------------------------------------

Wave blip(double len, double freq, double decay, double click, uint64_t seed, double peak) {
    Wave w(samples(len));
    Noise noise(seed);
    for (size_t i = 0; i < w.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        w[i] = std::sin(2 * PI * freq * t) * std::exp(-t / decay) + click * noise() * std::exp(-t / 0.0015);
    }
    normalize(w, peak);
    return w;
}

Wave key_click() {
    Wave w(samples(0.05));
    Noise noise(91);
    BandPass bp;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        double n = noise();
        w[i] = bp(n, 3200, 6) * 3 * std::exp(-t / 0.008) + std::sin(2 * PI * 420 * t) * std::exp(-t / 0.01) * 0.6 +
               n * std::exp(-t / 0.001);
    }
    normalize(w, 0.38);
    return w;
}

// The weapon change, heard at every purchase too: a latch snapping over and
// the catch landing, with enough body to stand beside the view swish.
Wave weapon_clack() {
    Wave w(samples(0.14));
    Noise noise(101);
    BandPass a, b, c;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        double n = noise();
        double hit = std::exp(-t / 0.002) + 0.8 * (t > 0.05 ? std::exp(-(t - 0.05) / 0.002) : 0);
        double body = std::exp(-t / 0.018) + 0.7 * (t > 0.05 ? std::exp(-(t - 0.05) / 0.025) : 0);
        w[i] = a(n * hit, 2100, 8) * 5 + b(n * hit, 3600, 8) * 3 + c(n * body, 900, 4) * 1.6 +
               0.35 * std::sin(2 * PI * 310 * t) * body;
    }
    fade_out(w, 0.03);
    normalize(w, 0.42);
    return w;
}

// The view change: a breath of air sweeping up.
Wave view_swish() {
    const double len = 0.09;
    Wave w(samples(len));
    Noise noise(102);
    BandPass bp;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        w[i] = bp(noise(), 700 + 2200 * t / len, 2.5) * std::sin(PI * t / len);
    }
    normalize(w, 0.36);
    return w;
}

Wave bell() {
    Wave w(samples(1.6));
    Noise noise(111);
    const double partial[5] = {1, 2.0, 2.76, 4.07, 5.4}, amp[5] = {1, 0.55, 0.5, 0.3, 0.2},
                 dec[5] = {0.9, 0.7, 0.45, 0.3, 0.2};
    for (size_t i = 0; i < w.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        double s = 0;
        for (int k = 0; k < 5; ++k) s += amp[k] * std::sin(2 * PI * 830 * partial[k] * t) * std::exp(-t / dec[k]);
        w[i] = s * std::min(1.0, t / 0.002) + 0.3 * noise() * std::exp(-t / 0.003);
    }
    fade_out(w, 0.3);
    normalize(w, 0.45);
    return w;
}

Wave moo() {
    Wave w(samples(1.5));
    Noise noise(121);
    BandPass f1, f2, f3;
    LowPass nasal;
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        double pitch = 100 + 18 * std::sin(PI * std::min(1.0, t / 0.9)) - 14 * std::max(0.0, t - 0.9);
        pitch *= 1 + 0.02 * std::sin(2 * PI * 5.5 * t);
        phase += pitch / RATE;
        double src = harmonics(phase, pitch, [](int k) { return 1.0 / k; }) + 0.05 * noise();
        double open = smoothstep(0.12, 0.45, t) * (1 - 0.6 * smoothstep(1.0, 1.45, t));  // m -> oo -> mm
        double v = f1(src, 260 + 420 * open, 3) * 1.2 + f2(src, 700 + 450 * open, 5) * 0.7 * open +
                   f3(src, 2400, 8) * 0.12 * open;
        double hum = nasal(src, 320) * (1 - open) * 0.8;
        double env = std::min(1.0, t / 0.1) * (1 - smoothstep(1.2, 1.5, t));
        w[i] = (v + hum) * env;
    }
    normalize(w, 0.45);
    return w;
}

// --- loops -----------------------------------------------------------------------

// Cricket: three-pulse chirps twice a second, and a quieter one further off.
Wave cricket() {
    const int n = samples(2.0);
    Wave w(n, 0.0);
    auto chirps = [&w](double first, double period, double carrier, double level) {
        for (double c = first; c + 0.1 < 2.0; c += period)
            for (int p = 0; p < 3; ++p) {
                double s = c + p * 0.03;
                for (int i = samples(s); i < samples(s + 0.018); ++i) {
                    double local = (tsec(i) - s) / 0.018;
                    w[i] += level * std::sin(PI * local) * std::sin(2 * PI * carrier * tsec(i));
                }
            }
    };
    chirps(0.05, 0.5, 4300, 1.0);
    chirps(0.22, 0.4, 3700, 0.35);
    normalize(w, 0.35);
    return w;
}

// Klaxon: two tones of half a second, each a whole number of cycles; mellow,
// as it plays under the engines and the planes.
Wave alarm() {
    Wave w(samples(1.0));
    for (size_t i = 0; i < w.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        bool high = t >= 0.5;
        double f = high ? 880 : 660;
        double local = high ? t - 0.5 : t;
        double s = harmonics(f * local, f, [](int k) { return (k % 2) ? 1.0 / (k * k) : 0.3 / (k * k); });
        double edge = std::min(1.0, std::min(local, 0.5 - local) / 0.004);
        w[i] = s * (0.75 + 0.25 * edge);
    }
    normalize(w, 0.24);
    return w;
}

Wave flames() {
    const int n = samples(3.0), fade = samples(0.3);
    Wave w(n + fade);
    Noise noise(131);
    LowPass rumble, lfo_lp;
    BandPass hiss;
    Rng r(132);
    double crackle = 0, crackle_decay = 0.9;
    LowPass crack_hp;
    for (size_t i = 0; i < w.size(); ++i) {
        double x = noise();
        double lfo = 0.6 + 0.8 * lfo_lp(noise(), 3);
        if (r.uniform() < 30.0 / RATE) {
            crackle = r.range(0.3, 1.0) * (r.uniform() < 0.5 ? -1 : 1);
            crackle_decay = r.range(0.7, 0.93);
        }
        crackle *= crackle_decay;
        double c = x * crackle;
        c -= crack_hp(c, 800);
        w[i] = rumble(x, 420) * 2.4 * lfo + hiss(x, 1600, 0.8) * 0.5 * lfo + c * 1.4;
    }
    Wave out = loop_crossfade(w, n);
    normalize(out, 0.42);
    return out;
}

// Diesel rumble: 20 firing strokes in 0.6 s.
Wave engine() {
    const int n = samples(0.6), fade = samples(0.15);
    const double f = 20.0 / 0.6;
    Wave w(n + fade);
    Noise noise(141);
    LowPass lp;
    Rng r(142);
    double ph[48];
    for (double& p : ph) p = r.uniform();
    for (size_t i = 0; i < w.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        double s = 0;
        for (int k = 1; k <= 40; ++k) {
            double a = std::exp(-std::pow((k * f - 140) / 120, 2)) + 0.3 / k;
            s += a * std::sin(2 * PI * (k * f * t + ph[k]));
        }
        double cyc = std::fmod(t * f, 1.0);
        double puff = std::exp(-cyc / 0.15);
        s += lp(noise(), 500) * 2.5 * puff;
        w[i] = s;
    }
    Wave out = loop_crossfade(w, n);
    normalize(out, 0.3);
    return out;
}

// A motor whine in three parts: `start` spins up into the loop, `loop` repeats,
// `stop` spins down. The loop holds whole cycles of the whine and of its
// gear rattle, so every part meets the next on the same phase.
struct Motor {
    double freq;        // loop pitch; freq * 0.5 s and freq / rattle_div must be whole
    int rattle_div;     // the rattle runs at freq / rattle_div
    double hiss;        // hydraulic hiss level
    uint64_t seed;

    double tone(double phase) const {
        double s = harmonics(phase, freq, [](int k) { return k == 1 ? 1.0 : (k == 2 ? 0.5 : (k == 3 ? 0.3 : 0.12 / k)); });
        double rattle = 0.75 + 0.25 * std::sin(2 * PI * phase / rattle_div);
        return s * rattle;
    }
    Wave loop() const {
        const int n = samples(0.5), fade = samples(0.1);
        Wave w(n + fade);
        Noise noise(seed);
        BandPass bp;
        for (size_t i = 0; i < w.size(); ++i) w[i] = tone(freq * tsec(static_cast<int>(i))) + hiss * bp(noise(), 2500, 1.2);
        return loop_crossfade(w, n);
    }
    Wave start() const {
        Wave w;
        Noise noise(seed + 1);
        BandPass bp;
        double phase = 0;
        const double ramp = 0.28;
        for (int i = 0;; ++i) {
            double t = tsec(i);
            double k = std::min(1.0, t / ramp);
            double next = phase + freq * (0.35 + 0.65 * k) / RATE;
            // stop on a whole number of rattle cycles once up to speed
            if (t >= ramp && std::floor(next / rattle_div) > std::floor(phase / rattle_div)) break;
            w.push_back(tone(phase) * (0.25 + 0.75 * k) + hiss * k * bp(noise(), 2500, 1.2) +
                        (i < 60 ? 0.8 * std::exp(-i / 12.0) * noise() : 0));
            phase = next;
        }
        return w;
    }
    Wave stop() const {
        Wave w;
        Noise noise(seed + 2);
        BandPass bp;
        double phase = 0;
        const double len = 0.35;
        for (int i = 0; i < samples(len + 0.08); ++i) {
            double t = tsec(i);
            double k = std::max(0.0, 1 - t / len);
            w.push_back(tone(phase) * k + hiss * k * bp(noise(), 2500, 1.2));
            phase += freq * (0.3 + 0.7 * k) / RATE;
        }
        // the drive locks with a clunk
        int at = samples(len - 0.03);
        for (int i = 0; i < samples(0.07); ++i)
            w[at + i] += 0.7 * std::sin(2 * PI * 180 * tsec(i)) * std::exp(-i / 120.0) + 0.4 * noise() * std::exp(-i / 25.0);
        return w;
    }
};

// The three parts of a motor share one level so they match when chained.
void motor_parts(const Motor& m, Wave& a, Wave& b, Wave& c) {
    a = m.start();
    b = m.loop();
    c = m.stop();
    double peak = 1e-9;
    for (const Wave* w : {&a, &b, &c})
        for (double v : *w) peak = std::max(peak, std::fabs(v));
    for (Wave* w : {&a, &b, &c})
        for (double& v : *w) v *= 0.32 / peak;
}

// Propeller drone: whole cycles of a 55 Hz buzz in two seconds, and wind.
Wave airplane() {
    const int n = samples(2.0), fade = samples(0.3);
    const double f = 55.0;
    Wave w(n + fade);
    Noise noise(151);
    BandPass wind;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        double buzz = harmonics(f * t, f, [](int k) { return std::exp(-std::pow((k - 4) / 5.0, 2)) + 0.2 / k; });
        double blades = 0.7 + 0.3 * std::sin(2 * PI * f * 0.5 * t);
        double beat = 0.85 + 0.15 * std::sin(2 * PI * 1.5 * t);  // two engines slightly apart
        w[i] = buzz * blades * beat + 0.9 * wind(noise(), 900, 0.6);
    }
    Wave out = loop_crossfade(w, n);
    normalize(out, 0.36);
    return out;
}

// Two bars of drums and bass at 120 beats a minute; tails wrap into the start.
Wave beat() {
    const double step = 0.125;  // an eighth... of a beat pair: 16 steps a bar
    const int n = samples(32 * step);
    Wave w(n, 0.0);
    Noise noise(161);
    auto put = [&w, n](int at, const Wave& s, double level) {
        for (size_t i = 0; i < s.size(); ++i) w[(at + i) % n] += level * s[i];
    };
    Wave kick(samples(0.3)), snare(samples(0.2)), hat(samples(0.05));
    double ph = 0;
    for (size_t i = 0; i < kick.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        ph += (45 + 90 * std::exp(-t / 0.03)) / RATE;
        kick[i] = std::sin(2 * PI * ph) * std::exp(-t / 0.12);
    }
    BandPass sb;
    for (size_t i = 0; i < snare.size(); ++i) {
        double t = tsec(static_cast<int>(i));
        snare[i] = sb(noise(), 1800, 0.7) * 2.2 * std::exp(-t / 0.07) + 0.5 * std::sin(2 * PI * 190 * t) * std::exp(-t / 0.04);
    }
    LowPass hl;
    for (size_t i = 0; i < hat.size(); ++i) {
        double x = noise();
        hat[i] = (x - hl(x, 3500)) * std::exp(-tsec(static_cast<int>(i)) / 0.012);
    }
    const char* kicks = "x.....x.x.......x.....x...x.x...";
    const char* snares = "....x.......x.......x.......x..x";
    for (int s = 0; s < 32; ++s) {
        int at = samples(s * step);
        if (kicks[s] == 'x') put(at, kick, 1.0);
        if (snares[s] == 'x') put(at, snare, 0.8);
        put(at, hat, s % 2 ? 0.25 : 0.45);
    }
    // bass: a minor riff, notes in semitones above 55 Hz, '.' holds
    const int riff[32] = {0, -1, 0, 12, -1, 0, 3, -1, 5, -1, 3, -1, 0, -1, 10, 7,
                          0, -1, 0, 12, -1, 0, 3, -1, 7, -1, 5, -1, 3, -1, 2, -1};
    for (int s = 0; s < 32; ++s) {
        if (riff[s] < 0) continue;
        int len = 1;
        while (s + len < 32 && riff[s + len] < 0) ++len;
        double f = 55 * std::pow(2.0, riff[s] / 12.0);
        Wave note(samples(len * step));
        LowPass lp;
        double p = 0;
        for (size_t i = 0; i < note.size(); ++i) {
            double t = tsec(static_cast<int>(i));
            p += f / RATE;
            double saw = harmonics(p, f, [](int k) { return 1.0 / k; });
            double env = std::exp(-t / 0.25) * std::min(1.0, (note.size() - i) / 80.0);
            note[i] = lp(saw, 300 + 1500 * std::exp(-t / 0.06)) * env;
        }
        put(samples(s * step), note, 0.9);
    }
    normalize(w, 0.42);
    return w;
}

}  // namespace

void make_sounds(Content& out) {
    Wave t21, t22, t23, t1, t2, t3;
    motor_parts({180, 9, 0.12, 171}, t21, t22, t23);  // hull traverse: low whine, gear rattle
    motor_parts({300, 15, 0.45, 181}, t1, t2, t3);    // barrel: hydraulic whine with hiss
    // In the order of the game's sample table.
    const std::vector<std::pair<const char*, Wave>> table = {
        {"boom1.wav", boom(1.2, 90, 38, 2500, 0.35, 1, 0.002, 0.45, 0.15, 0.035)},
        {"moo1.wav", moo()},
        {"boom2.wav", boom(1.8, 70, 30, 1800, 0.55, 2, 0.004, 0.45, 0.17, 0.05)},
        {"fire1.wav", boom(1.1, 110, 45, 2600, 0.22, 31, 0.0, 0.42, 0.12, 0.03)},  // the cannon: a small blast
        {"tick1.wav", blip(0.05, 1500, 0.007, 0.4, 5, 0.4)},
        {"tick2.wav", blip(0.03, 2600, 0.004, 0.3, 6, 0.38)},
        {"fire2.wav", rocket_launch()},
        {"flame1.wav", flame_burst()},
        {"ring.wav", bell()},
        {"letters1.wav", key_click()},
        {"change1.wav", weapon_clack()},
        {"cricket.wav", cricket()},
        {"alarm.wav", alarm()},
        {"thud.wav", thud()},
        {"change2.wav", view_swish()},
        {"flames.wav", flames()},
        {"engine.wav", engine()},
        {"turret21.wav", t21},
        {"turret22.wav", t22},
        {"turret23.wav", t23},
        {"turret1.wav", t1},
        {"turret2.wav", t2},
        {"turret3.wav", t3},
        {"boom3.wav", boom(2.6, 55, 24, 1400, 0.9, 3, 0.008, 0.45, 0.18, 0.06)},
        {"missle.wav", missile_whoosh()},
        {"shield1.wav", shield_zap()},
        {"laser.wav", laser_zap()},
        {"airplane.wav", airplane()},
        {"beat2.wav", beat()},
    };
    for (const auto& [name, wave] : table) out.files.push_back({name, wav_bytes(wave)});
}

}  // namespace content
