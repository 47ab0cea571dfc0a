// What the CPU offers the vector builds of the hot loops.
#pragma once

// True when the AVX2 builds may run: the CPU has AVX2, BMI1 and POPCNT, and
// TANKFALL_PLAIN_CPU is not set in the environment. Setting it holds every
// loop to its plain build, as on a CPU without AVX2, so that the fallback
// can be played and compared whole on any machine.
bool cpu_has_avx2();
